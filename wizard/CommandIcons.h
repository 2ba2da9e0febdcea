#pragma once

#include <QIcon>
#include <QImage>

// The pictures of the standard commands. Each is the desktop icon theme's icon of its
// freedesktop name, or, where the theme has none, a drawing in the same metaphor.
enum class TCommandPicture {
    NewDocument,
    OpenDocument,
    CloseDocument,
    DeleteDocument,
    ExpandAll,
    CollapseAll,
    RemoveItem,
    EditItem,
    Cut,
    Copy,
    Paste,
    Undo,
    Save,
    Font,
    FillColor,
    Preview,
    Export,
    CheckUnit,
    About,
    HelpContents,
    ReferenceHelp,
    Exit,
};

// The theme names tried for a picture, the most fitting first.
QStringList CommandIconNames(TCommandPicture picture);
// At 16 x 16, for 1x and 2x screens, greyed out when disabled.
QIcon CommandIcon(TCommandPicture picture);
// The drawing alone, whatever the theme has.
QIcon DrawnCommandIcon(TCommandPicture picture);

// The icon with plainly greyed pictures for its disabled state, at 16 x 16 for 1x and 2x.
QIcon WithGreyedDisabled(const QIcon& icon);
// A picture's disabled form: grey and faint.
QImage Greyed(const QImage& image);

// Where the desktop names no icon theme (or only the bare base theme), the commands use the
// theme that the set-up installs; the desktop's own theme otherwise.
void UseCommandIconTheme();
