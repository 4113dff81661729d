; Gossamire-Setup.exe: installs the screensaver for one Windows architecture.
; Built by scripts/package-windows; makensis is given
;   -DARCH=x86|x64            the architecture of the programs inside
;   -DBINDIR=...              the Windows tree's bin/ (gossamire.dll, Gossamire.scr)
;   -DSPECIES_LIST=...        an include file that names each shipped species
;                             file with ${Species} "FILE" "NAME.bfly"
;   -DREADME=...              readme.htm
;   -DOUTFILE=...             the installer to write
;   -DSAVER                   when Gossamire.scr is in BINDIR
;
; The module, the species and the readme go to Program Files\Marrowfen\Gossamire,
; where the module looks for its data and its readme by default. The .scr goes
; to the system folder, where Windows lists screensavers: System32, which for
; the 32-bit installer on 64-bit Windows the system redirects to SysWOW64,
; the folder of 32-bit screensavers.

Unicode true
!if ${ARCH} == x64
  Target amd64-unicode
!else
  Target x86-unicode
!endif

!include LogicLib.nsh
!include x64.nsh

!define NAME "3D Gossamire Screensaver"
!define VERSION "1.0"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Gossamire"
!define SETTINGS_KEY "Software\Marrowfen\Gossamire"

Name "${NAME}"
OutFile "${OUTFILE}"
; The module's default data folder is under "Program Files" on the system
; drive, whichever architecture the module is built for.
InstallDir "$PROGRAMFILES64\Marrowfen\Gossamire"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
ShowInstDetails show
ShowUninstDetails show

Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; The 64-bit installer writes to the registry's 64-bit view; the 32-bit one
; to the 32-bit view, where Windows lists 32-bit programs.
Function .onInit
  !if ${ARCH} == x64
    SetRegView 64
  !endif
FunctionEnd

Function un.onInit
  !if ${ARCH} == x64
    SetRegView 64
  !endif
FunctionEnd

Section "Install"
  SetOutPath "$INSTDIR"
  File "${BINDIR}\gossamire.dll"
  File "/oname=readme.htm" "${README}"
  SetOutPath "$INSTDIR\BFlyData"
  !define Species "!insertmacro InstallSpecies"
  !macro InstallSpecies FILE NAME
    File "/oname=${NAME}" "${FILE}"
  !macroend
  !include "${SPECIES_LIST}"
  !undef Species
  !ifdef SAVER
    SetOutPath "$SYSDIR"
    File "${BINDIR}\Gossamire.scr"
  !endif
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Marrowfen"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  !ifdef SAVER
    Delete "$SYSDIR\Gossamire.scr"
  !endif
  ; Species the user added stay, and with them the folder.
  !define Species "!insertmacro RemoveSpecies"
  !macro RemoveSpecies FILE NAME
    Delete "$INSTDIR\BFlyData\${NAME}"
  !macroend
  !include "${SPECIES_LIST}"
  !undef Species
  RMDir "$INSTDIR\BFlyData"
  Delete "$INSTDIR\gossamire.dll"
  Delete "$INSTDIR\readme.htm"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ; The publisher's folder and key go only when nothing else is in them.
  RMDir "$INSTDIR\.."

  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKCU "${SETTINGS_KEY}"
  DeleteRegKey /ifempty HKCU "Software\Marrowfen"
SectionEnd
