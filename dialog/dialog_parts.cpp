/*
 * Bundles the folder's dialog procedure, caption, control table, size, picture and web address
 * into one record, zeroed first so that a field not assigned here stays zero.
 */
#include "dialog/dialog_parts.h"

#include "dialog/dialog_template.h"
#include "dialog/settings_dialog.h"
#include "resources/dialog_picture.h"

SettingsDialogParts MakeSettingsDialogParts() {
  SettingsDialogParts parts = {};
  parts.Procedure = SettingsDialogProc;
  parts.Caption = DialogCaption;
  parts.Controls = DialogTemplate;
  parts.ControlCount = DialogTemplateCount;
  parts.Width = DialogTemplateWidth;
  parts.Height = DialogTemplateHeight;
  parts.PicturePng = DialogPicturePng;
  parts.PicturePngSize = DialogPicturePngSize;
  parts.WebAddress = GossamireWebAddress;
  return parts;
}
