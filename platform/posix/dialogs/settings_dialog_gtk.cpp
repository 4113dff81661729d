// The settings dialog on Linux: the template of the parts it is given built
// with GTK 3 widgets at the template's places, scaled from dialog units by the
// font's size, and driven by the parts' procedure. GTK's signals are turned
// into the dialog manager's messages; the logic's calls come back through
// DialogControls.
#include "platform/platform.h"

#include <dlfcn.h>
#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "platform/dialog_controls.h"

namespace {

// Dialog units to pixels, as the dialog manager does it: a horizontal unit is
// a quarter of the font's average character width, a vertical one an eighth
// of its height.
struct DialogUnits {
  double X = 1.5;
  double Y = 1.625;
  int Px(int du) const { return static_cast<int>(std::lround(du * X)); }
  int Py(int du) const { return static_cast<int>(std::lround(du * Y)); }
};

int TextWidth(GtkWidget* widget, const char* text) {
  PangoLayout* layout = gtk_widget_create_pango_layout(widget, text);
  int width = 0;
  int height = 0;
  pango_layout_get_pixel_size(layout, &width, &height);
  g_object_unref(layout);
  return width;
}

// The units of the window's font. Today's fonts are wider for their height
// than the template's, so the horizontal unit grows until every text fits its
// control (a check box's text leaves room for the box).
DialogUnits MeasureDialogUnits(GtkWidget* widget, const SettingsDialogParts& parts) {
  DialogUnits units;
  PangoLayout* layout = gtk_widget_create_pango_layout(
      widget, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  int width = 0;
  int height = 0;
  pango_layout_get_pixel_size(layout, &width, &height);
  g_object_unref(layout);
  if (width <= 0 || height <= 0) return units;
  units.X = (width / 52.0) / 4.0;
  units.Y = height / 8.0;
  for (size_t i = 0; i < parts.ControlCount; ++i) {
    const DialogTemplateControl& c = parts.Controls[i];
    const bool label = c.Kind == DialogControlKind::Text;
    const bool check = c.Kind == DialogControlKind::CheckBox;
    if (!c.Text || !(label || check)) continue;
    const double needed = TextWidth(widget, c.Text) + (check ? 2.2 * height : 0.0);
    units.X = std::max(units.X, needed / c.Width);
  }
  return units;
}

bool IsFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The folder of the file that holds this code, ending with '/'.
std::string ModuleFolder() {
  Dl_info info;
  if (!dladdr(reinterpret_cast<void*>(&PlatformRunSettingsDialog), &info) || !info.dli_fname) {
    return "";
  }
  char* resolved = realpath(info.dli_fname, nullptr);
  std::string path = resolved ? resolved : info.dli_fname;
  free(resolved);
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The program's documentation: installed beside the module, or the README of
// the source tree the module was built from.
std::string DocumentationFile() {
  const std::string module = ModuleFolder();
  const std::string candidates[] = {
      module + "../share/doc/gossamire/README.md",
      module + "README.md",
      GOSSAMIRE_SOURCE_README,
  };
  for (const std::string& path : candidates) {
    if (IsFile(path)) return path;
  }
  return "";
}

// Hands the file or address to the desktop's opener, run directly with its
// argument (no shell). A failure changes nothing.
void OpenWithDesktop(const std::string& target) {
  if (target.empty()) return;
  gchar* argv[] = {const_cast<gchar*>("xdg-open"), const_cast<gchar*>(target.c_str()), nullptr};
  GError* error = nullptr;
  if (!g_spawn_async(nullptr, argv, nullptr,
                     static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL),
                     nullptr, nullptr, nullptr, &error)) {
    fprintf(stderr, "gossamire: cannot open %s: %s\n", target.c_str(), error->message);
    g_error_free(error);
  }
}

GdkPixbuf* LoadPicture(const SettingsDialogParts& parts, int width, int height) {
  if (!parts.PicturePng || parts.PicturePngSize == 0) return nullptr;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  if (!loader) return nullptr;
  GdkPixbuf* scaled = nullptr;
  const bool written = gdk_pixbuf_loader_write(loader, parts.PicturePng, parts.PicturePngSize,
                                               nullptr);
  if (gdk_pixbuf_loader_close(loader, nullptr) && written) {
    GdkPixbuf* picture = gdk_pixbuf_loader_get_pixbuf(loader);
    // Fitted into the control, keeping the picture's proportions.
    const double scale = std::min(width / static_cast<double>(gdk_pixbuf_get_width(picture)),
                                  height / static_cast<double>(gdk_pixbuf_get_height(picture)));
    scaled = gdk_pixbuf_scale_simple(
        picture, std::max(1, static_cast<int>(gdk_pixbuf_get_width(picture) * scale)),
        std::max(1, static_cast<int>(gdk_pixbuf_get_height(picture) * scale)), GDK_INTERP_BILINEAR);
  }
  g_object_unref(loader);
  return scaled;
}

// Compact controls, so that they fit the template's places on today's themes.
void ApplyCompactStyle(GtkWidget* window) {
  // Once per process: the screen keeps the provider.
  static bool applied = false;
  if (applied) return;
  applied = true;
  static const char css[] =
      "button, combobox button { padding: 1px 6px; min-height: 0; }"
      "checkbutton { padding: 0; }"
      "scale { padding: 0; min-height: 0; }"
      "scale trough { min-height: 4px; }"
      "scale slider { min-height: 12px; min-width: 12px; margin: -5px; }";
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, css, -1, nullptr);
  gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(window),
                                            GTK_STYLE_PROVIDER(provider),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(provider);
}

class GtkSettingsDialog : public DialogControls {
 public:
  explicit GtkSettingsDialog(const SettingsDialogParts& parts) : parts_(parts) { Build(); }
  ~GtkSettingsDialog() override {
    if (window_) gtk_widget_destroy(window_);
    while (gtk_events_pending()) gtk_main_iteration();
  }

  void Run() {
    Send(DialogInitMessage, 0, 0);
    gtk_widget_show_all(window_);
    gtk_window_present(GTK_WINDOW(window_));
    gtk_widget_grab_focus(controls_[IdOk]);
    if (!ended_) {
      loop_ = g_main_loop_new(nullptr, FALSE);
      g_main_loop_run(loop_);
      g_main_loop_unref(loop_);
      loop_ = nullptr;
    }
  }

  // DialogControls
  void SetScrollRange(int id, int minimum, int maximum, bool) override {
    Quietly([&] { gtk_range_set_range(GTK_RANGE(controls_[id]), minimum, maximum); });
  }
  void SetScrollPos(int id, int position, bool) override {
    Quietly([&] { gtk_range_set_value(GTK_RANGE(controls_[id]), position); });
  }
  void SetCheck(int id, bool checked) override {
    Quietly([&] { gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(controls_[id]), checked); });
  }
  void AddListEntry(int id, const char* text) override {
    Quietly([&] { gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(controls_[id]), text); });
  }
  // An index outside the entries clears the selection, as in a combo box.
  void SetListSelection(int id, int index) override {
    GtkComboBox* list = GTK_COMBO_BOX(controls_[id]);
    const int count = gtk_tree_model_iter_n_children(gtk_combo_box_get_model(list), nullptr);
    Quietly([&] { gtk_combo_box_set_active(list, index >= 0 && index < count ? index : -1); });
  }
  int ListSelection(int id) override {
    return gtk_combo_box_get_active(GTK_COMBO_BOX(controls_[id]));
  }
  void SetText(int id, const char* text) override {
    Quietly([&] { gtk_button_set_label(GTK_BUTTON(controls_[id]), text); });
    gtk_widget_set_tooltip_text(controls_[id], text);
    ShortenLabel(controls_[id]);
  }
  void Enable(int id, bool enabled) override { gtk_widget_set_sensitive(controls_[id], enabled); }
  void EndDialog(intptr_t) override {
    ended_ = true;
    if (loop_) g_main_loop_quit(loop_);
  }
  void OpenHelp() override { OpenWithDesktop(DocumentationFile()); }
  void OpenWebPage() override { OpenWithDesktop(parts_.WebAddress ? parts_.WebAddress : ""); }
  bool BrowseForFolder(char* path) override {
    GtkWidget* chooser = gtk_file_chooser_dialog_new(
        "Path To Load Random Background Images From:", GTK_WINDOW(window_),
        GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Cancel", GTK_RESPONSE_CANCEL, "_Select",
        GTK_RESPONSE_ACCEPT, nullptr);
    gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(chooser), TRUE);
    const gchar* current = gtk_button_get_label(GTK_BUTTON(controls_[IdFolderButton]));
    if (current && g_file_test(current, G_FILE_TEST_IS_DIR)) {
      gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), current);
    }
    bool chosen = false;
    if (gtk_dialog_run(GTK_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
      gchar* folder = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser));
      if (folder && std::strlen(folder) < DialogPathSize) {
        std::strcpy(path, folder);
        chosen = true;
      }
      g_free(folder);
    }
    gtk_widget_destroy(chooser);
    return chosen;
  }

 private:
  struct ScaleState {
    GtkSettingsDialog* Dialog;
    int Id;
    bool Pressed = false;
    bool Dragged = false;
  };

  intptr_t Send(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return parts_.Procedure(*this, message, wParam, lParam);
  }
  void Command(int id) {
    if (!quiet_ && !ended_) Send(DialogCommandMessage, static_cast<uintptr_t>(id), 0);
  }
  void Scroll(int id, uint32_t request) {
    if (!quiet_ && !ended_) Send(DialogHScrollMessage, request, id);
  }

  // Runs a change made by the logic without reporting it back as the user's.
  template <typename F>
  void Quietly(F change) {
    const bool was = quiet_;
    quiet_ = true;
    change();
    quiet_ = was;
  }

  void ShortenLabel(GtkWidget* button) {
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(button));
    if (GTK_IS_LABEL(child)) {
      gtk_label_set_ellipsize(GTK_LABEL(child), PANGO_ELLIPSIZE_MIDDLE);
      gtk_label_set_xalign(GTK_LABEL(child), 0.0f);
    }
  }

  void Build() {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window_), parts_.Caption ? parts_.Caption : "");
    gtk_window_set_modal(GTK_WINDOW(window_), TRUE);
    gtk_window_set_resizable(GTK_WINDOW(window_), FALSE);
    gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);
    gtk_window_set_type_hint(GTK_WINDOW(window_), GDK_WINDOW_TYPE_HINT_DIALOG);
    ApplyCompactStyle(window_);
    // The close box and Escape are the Cancel command, as in the dialog manager.
    g_signal_connect(window_, "delete-event", G_CALLBACK(OnDelete), this);
    g_signal_connect(window_, "key-press-event", G_CALLBACK(OnKey), this);

    const DialogUnits units = MeasureDialogUnits(window_, parts_);
    GtkWidget* fixed = gtk_fixed_new();
    gtk_widget_set_size_request(fixed, units.Px(parts_.Width), units.Py(parts_.Height));
    gtk_container_add(GTK_CONTAINER(window_), fixed);

    GList* focusChain = nullptr;
    for (size_t i = 0; i < parts_.ControlCount; ++i) {
      const DialogTemplateControl& c = parts_.Controls[i];
      GtkWidget* widget = MakeControl(c, units);
      if (c.Kind == DialogControlKind::Picture) {
        // The bitmap keeps its own size, as a bitmap control does.
        gtk_widget_set_size_request(widget, PictureWidth(units) + 4, PictureHeight(units) + 4);
      } else {
        gtk_widget_set_size_request(widget, units.Px(c.Width), units.Py(ShownHeight(c)));
      }
      gtk_fixed_put(GTK_FIXED(fixed), widget, units.Px(c.X), units.Py(c.Y));
      if (c.Id >= 0) {
        controls_[c.Id] = widget;
        // Named by id, for style sheets and for tests that drive the dialog.
        const std::string name = "control-" + std::to_string(c.Id);
        gtk_widget_set_name(widget, name.c_str());
      }
      if (c.TabStop) focusChain = g_list_append(focusChain, widget);
    }
    // Tab moves through the tab stops in template order; the scroll bars take
    // the focus only when clicked.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_container_set_focus_chain(GTK_CONTAINER(fixed), focusChain);
    G_GNUC_END_IGNORE_DEPRECATIONS
    g_list_free(focusChain);

    gtk_widget_set_can_default(controls_[IdOk], TRUE);
    gtk_window_set_default(GTK_WINDOW(window_), controls_[IdOk]);
  }

  // A drop-down list's height in the template is that of its open list;
  // closed it is one line high, like a button.
  static int ShownHeight(const DialogTemplateControl& c) {
    return c.Kind == DialogControlKind::DropDown ? 14 : c.Height;
  }

  GtkWidget* MakeControl(const DialogTemplateControl& c, const DialogUnits& units) {
    switch (c.Kind) {
      case DialogControlKind::DefaultButton:
      case DialogControlKind::Button: {
        GtkWidget* button = gtk_button_new_with_label(c.Text);
        if (c.Id == IdFolderButton) {
          ShortenLabel(button);
          gtk_widget_set_tooltip_text(button, c.Text);
        }
        ConnectCommand(button, "clicked", c.Id);
        return button;
      }
      case DialogControlKind::CheckBox: {
        GtkWidget* check = gtk_check_button_new_with_label(c.Text);
        ConnectCommand(check, "toggled", c.Id);
        return check;
      }
      case DialogControlKind::ScrollBar:
        return MakeScale(c.Id);
      case DialogControlKind::Text: {
        GtkWidget* label = gtk_label_new(c.Text);
        gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
        gtk_label_set_yalign(GTK_LABEL(label), 0.0f);
        return label;
      }
      case DialogControlKind::Picture:
        return MakePicture(c, units);
      case DialogControlKind::DropDown: {
        GtkWidget* list = gtk_combo_box_text_new();
        // The template's height is the dropped list's; closed it is one line.
        ConnectCommand(list, "changed", c.Id);
        return list;
      }
    }
    return gtk_label_new("");
  }

  GtkWidget* MakeScale(int id) {
    GtkWidget* scale = gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, 0, 100, 1);
    gtk_scale_set_draw_value(GTK_SCALE(scale), FALSE);
    gtk_scale_set_digits(GTK_SCALE(scale), 0);
    gtk_range_set_increments(GTK_RANGE(scale), 1, 10);
    ScaleState* state = new ScaleState{this, id};
    g_object_set_data_full(G_OBJECT(scale), "gossamire-scale", state,
                           [](gpointer data) { delete static_cast<ScaleState*>(data); });
    g_signal_connect(scale, "change-value", G_CALLBACK(OnChangeValue), state);
    g_signal_connect(scale, "button-press-event", G_CALLBACK(OnScalePress), state);
    g_signal_connect(scale, "button-release-event", G_CALLBACK(OnScaleRelease), state);
    return scale;
  }

  // Bitmap 107 is 270 x 300 pixels where a unit is 1.5 x 1.625 pixels; it
  // grows with the units, keeping its proportions.
  static double PictureScale(const DialogUnits& units) {
    return std::min(units.X / 1.5, units.Y / 1.625);
  }
  static int PictureWidth(const DialogUnits& units) {
    return static_cast<int>(std::lround(270 * PictureScale(units)));
  }
  static int PictureHeight(const DialogUnits& units) {
    return static_cast<int>(std::lround(300 * PictureScale(units)));
  }

  GtkWidget* MakePicture(const DialogTemplateControl& c, const DialogUnits& units) {
    GtkWidget* frame = gtk_frame_new(nullptr);
    gtk_frame_set_shadow_type(GTK_FRAME(frame), GTK_SHADOW_IN);
    GtkWidget* box = gtk_event_box_new();
    GtkWidget* image = gtk_image_new();
    GdkPixbuf* picture = LoadPicture(parts_, PictureWidth(units), PictureHeight(units));
    if (picture) {
      gtk_image_set_from_pixbuf(GTK_IMAGE(image), picture);
      g_object_unref(picture);
    }
    gtk_widget_set_valign(image, GTK_ALIGN_START);
    gtk_container_add(GTK_CONTAINER(box), image);
    gtk_container_add(GTK_CONTAINER(frame), box);
    gtk_widget_set_tooltip_text(box, parts_.WebAddress);
    g_object_set_data(G_OBJECT(box), "gossamire-id", GINT_TO_POINTER(c.Id));
    g_signal_connect(box, "button-release-event", G_CALLBACK(OnPictureClick), this);
    return frame;
  }

  void ConnectCommand(GtkWidget* widget, const char* signal, int id) {
    g_object_set_data(G_OBJECT(widget), "gossamire-id", GINT_TO_POINTER(id));
    g_signal_connect(widget, signal, G_CALLBACK(OnCommandSignal), this);
  }

  static int IdOf(gpointer widget) {
    return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), "gossamire-id"));
  }

  static void OnCommandSignal(GtkWidget* widget, gpointer self) {
    static_cast<GtkSettingsDialog*>(self)->Command(IdOf(widget));
  }

  static gboolean OnPictureClick(GtkWidget* widget, GdkEventButton* event, gpointer self) {
    if (event->button == GDK_BUTTON_PRIMARY) static_cast<GtkSettingsDialog*>(self)->Command(IdOf(widget));
    return TRUE;
  }

  static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<GtkSettingsDialog*>(self)->Command(IdCancel);
    return TRUE;  // the logic ends the dialog; the window goes with it
  }

  // Escape is Cancel. Enter is OK unless a push button has the focus, which
  // Enter then presses, as in the dialog manager.
  static gboolean OnKey(GtkWidget* window, GdkEventKey* event, gpointer self) {
    GtkSettingsDialog* dialog = static_cast<GtkSettingsDialog*>(self);
    if (event->keyval == GDK_KEY_Escape) {
      dialog->Command(IdCancel);
      return TRUE;
    }
    if (event->keyval != GDK_KEY_Return && event->keyval != GDK_KEY_KP_Enter) return FALSE;
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
    if (focus && GTK_IS_BUTTON(focus) && !GTK_IS_TOGGLE_BUTTON(focus)) return FALSE;
    dialog->Command(IdOk);
    return TRUE;
  }

  // GTK reports each move of a scale with the kind of move; the kinds become
  // the scroll bar's requests. A drag of the slider (or a click that warps it)
  // is tracking until the button is let go, which sets the position.
  static gboolean OnChangeValue(GtkRange* range, GtkScrollType kind, gdouble value,
                                gpointer data) {
    ScaleState* state = static_cast<ScaleState*>(data);
    const int current = static_cast<int>(std::lround(gtk_range_get_value(range)));
    const int target = static_cast<int>(std::lround(value));
    uint32_t request;
    switch (kind) {
      case GTK_SCROLL_STEP_BACKWARD:
      case GTK_SCROLL_STEP_LEFT:
        request = ScrollLineLeft;
        break;
      case GTK_SCROLL_STEP_FORWARD:
      case GTK_SCROLL_STEP_RIGHT:
        request = ScrollLineRight;
        break;
      case GTK_SCROLL_PAGE_BACKWARD:
      case GTK_SCROLL_PAGE_LEFT:
        request = ScrollPageLeft;
        break;
      case GTK_SCROLL_PAGE_FORWARD:
      case GTK_SCROLL_PAGE_RIGHT:
        request = ScrollPageRight;
        break;
      case GTK_SCROLL_START:
        request = ScrollLeft;
        break;
      case GTK_SCROLL_END:
        request = ScrollRight;
        break;
      case GTK_SCROLL_JUMP:
        if (state->Pressed) {
          // The slider follows the pointer; the setting waits for the release.
          state->Dragged = true;
          state->Dialog->Scroll(state->Id, static_cast<uint32_t>(target) << 16 | ScrollThumbTrack);
          return FALSE;
        }
        request = static_cast<uint32_t>(std::max(target, 0)) << 16 | ScrollThumbPosition;
        break;
      default:
        // Any other move (the wheel, arrow keys across the range): one line.
        if (target == current) return TRUE;
        request = target < current ? ScrollLineLeft : ScrollLineRight;
        break;
    }
    state->Dialog->Scroll(state->Id, request);
    return TRUE;
  }

  static gboolean OnScalePress(GtkWidget*, GdkEventButton* event, gpointer data) {
    ScaleState* state = static_cast<ScaleState*>(data);
    if (event->button == GDK_BUTTON_PRIMARY && event->type == GDK_BUTTON_PRESS) {
      state->Pressed = true;
      state->Dragged = false;
    }
    return FALSE;
  }

  static gboolean OnScaleRelease(GtkWidget* widget, GdkEventButton* event, gpointer data) {
    ScaleState* state = static_cast<ScaleState*>(data);
    if (event->button != GDK_BUTTON_PRIMARY || !state->Pressed) return FALSE;
    state->Pressed = false;
    if (state->Dragged) {
      state->Dragged = false;
      const long position = std::lround(gtk_range_get_value(GTK_RANGE(widget)));
      state->Dialog->Scroll(state->Id,
                            static_cast<uint32_t>(std::max(position, 0L)) << 16 | ScrollThumbPosition);
      state->Dialog->Scroll(state->Id, ScrollEnd);
    }
    return FALSE;
  }

  const SettingsDialogParts parts_;
  GtkWidget* window_ = nullptr;
  GMainLoop* loop_ = nullptr;
  std::map<int, GtkWidget*> controls_;
  bool quiet_ = false;
  bool ended_ = false;
};

}  // namespace

void PlatformRunSettingsDialog(uintptr_t parent, uintptr_t instance,
                               const SettingsDialogParts& parts) {
  // The host's window is an X11 id that GTK cannot own a dialog by; the
  // dialog is centred on the screen instead. Resources are built in.
  (void)parent;
  (void)instance;
  if (!parts.Procedure || !parts.Controls) return;
  if (!gtk_init_check(nullptr, nullptr)) {
    fprintf(stderr, "gossamire: the settings dialog needs a display\n");
    return;
  }
  GtkSettingsDialog dialog(parts);
  dialog.Run();
}
