; The Windows installer of the 3D Gossamire Screensaver, one per architecture
; of one product: Gossamire-VERSION-Setup-64-bit.exe and -32-bit.exe.
; Built by scripts/package-windows; makensis is given
;   -DARCH=x86|x64            the architecture of the programs inside
;   -DVERSION=MAJOR.MINOR     the project's version
;   -DBINDIR=...              the Windows tree's bin/ (gossamire.dll, Gossamire.scr)
;   -DSPECIES_LIST=...        an include file that names each shipped species
;                             file with ${Species} "FILE" "NAME.bfly"
;   -DREADME=...              readme.htm
;   -DOUTFILE=...             the installer to write
;   -DSAVER                   when Gossamire.scr is in BINDIR
;
; The module, the species and the readme go to Program Files\Marrowfen\Gossamire,
; where the module looks for its data and its readme by default. The .scr goes
; to System32, where Windows lists screensavers. Both installers share the
; one Add/Remove Programs entry, in the registry view of the system's own
; architecture: the 64-bit installer is for 64-bit Windows (32-bit Windows
; cannot start it at all), the 32-bit one for 32-bit Windows only, so the
; two never meet on one machine. An install replaces an earlier one of
; either architecture in place; the users' settings are never touched.

Unicode true
!if ${ARCH} == x64
  Target amd64-unicode
  !define BITS 64
  !define OTHER_BITS 32
!else
  Target x86-unicode
  !define BITS 32
  !define OTHER_BITS 64
!endif

!include LogicLib.nsh
!include x64.nsh

!define NAME "3D Gossamire Screensaver"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Gossamire"

Name "${NAME} ${VERSION} (${BITS}-bit)"
OutFile "${OUTFILE}"
; The module's default data folder is under "Program Files" on the system
; drive, whichever architecture the module is built for.
InstallDir "$PROGRAMFILES64\Marrowfen\Gossamire"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
ShowInstDetails show
ShowUninstDetails show
Icon "..\resources\gossamire.ico"
UninstallIcon "..\resources\gossamire.ico"

LicenseData "..\LICENSE"
LicenseText "Gossamire is free software under the MIT licence:" "$(^NextBtn)"
Page license
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

VIProductVersion "${VERSION}.0.0"
VIFileVersion "${VERSION}.0.0"
VIAddVersionKey "ProductName" "${NAME}"
VIAddVersionKey "CompanyName" "Marrowfen"
VIAddVersionKey "FileDescription" "${NAME} ${VERSION} setup (${BITS}-bit Windows)"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "Copyright (c) 2026 Marrowfen. MIT licence."

; The 64-bit installer writes to the registry's 64-bit view, where Windows
; lists 64-bit programs. The 32-bit one runs only where there is no other.
Function .onInit
  !if ${ARCH} == x64
    SetRegView 64
  !else
    ${If} ${RunningX64}
      MessageBox MB_OK|MB_ICONSTOP "This is the installer for 32-bit Windows, and this Windows is 64-bit.$\r$\n$\r$\nPlease run Gossamire-${VERSION}-Setup-64-bit.exe instead. Nothing has been changed." /SD IDOK
      SetErrorLevel 3
      Quit
    ${EndIf}
  !endif
FunctionEnd

Function un.onInit
  !if ${ARCH} == x64
    SetRegView 64
  !endif
FunctionEnd

; Files of ours that an earlier install left and this one does not replace:
; earlier 32-bit installers ran on 64-bit Windows too, with their saver in
; the 32-bit system folder and their entry in the registry's 32-bit view.
Function RemoveEarlierInstall
  !if ${ARCH} == x64
    Delete "$WINDIR\SysWOW64\Gossamire.scr"
    SetRegView 32
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    SetRegView 64
  !endif
FunctionEnd

Section "Install"
  Call RemoveEarlierInstall
  SetOutPath "$INSTDIR"
  File "${BINDIR}\gossamire.dll"
  File "/oname=readme.htm" "${README}"
  File "/oname=LICENSE.txt" "..\LICENSE"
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

  ; The one entry, rewritten whole: an earlier install's version goes.
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\uninstall.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Marrowfen"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; The settings under HKEY_CURRENT_USER stay: the uninstaller runs elevated,
; often as another account than the users whose settings they are.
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
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ; The publisher's folder goes only when nothing else is in it.
  RMDir "$INSTDIR\.."

  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
