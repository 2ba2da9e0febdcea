#pragma once

#include <QString>

// Where the wizard keeps its settings between runs, and the name of every value.
//
// The values are listed in the order LoadFormSettings and SaveFormSettings handle them. A value
// that is absent leaves what the control or field already holds; the defaults beside the names
// are those design values (a colour's is the system colour it starts with), and the window and
// the editor are built from them.
namespace kiv2settings {

inline const QString KeyPath = QStringLiteral("Software\\Kivforge");
inline const QString Section = QStringLiteral("Kiv2");

// The main window's frame. Left and Top yield to the centred placement when the restored frame
// would be on no screen.
inline const QString Left = QStringLiteral("Left");
inline constexpr int LeftDefault = 146;
inline const QString Top = QStringLiteral("Top");
inline constexpr int TopDefault = 131;
inline const QString Width = QStringLiteral("Width");
inline constexpr int WidthDefault = 652;
inline const QString Height = QStringLiteral("Height");
inline constexpr int HeightDefault = 440;

// The width of the left page control; it is never narrower than its default.
inline const QString Splitter = QStringLiteral("Splitter");
inline constexpr int SplitterDefault = 201;

// Colours are TColor values (0x00BBGGRR), see wizard/Colors.h.
// The editor's paper and ink, the system base and text colours, and the colour of all four
// trees, the system base colour.
inline const QString Color = QStringLiteral("Color");
inline const QString FontColor = QStringLiteral("Font Color");
inline const QString Tree = QStringLiteral("Tree");

// The editor font's family and styles; its size is not kept, each run starts at the size of the
// system's fixed-width font, which is also the font when none is stored (DefaultEditorFont), or
// at the design size where the system names no size.
inline const QString Font = QStringLiteral("Font");
inline constexpr int FontDesignPointSize = 9;
inline const QString Style = QStringLiteral("Style");
inline constexpr int StyleDefault = 0;
inline constexpr int StyleBold = 1;
inline constexpr int StyleItalic = 2;
inline constexpr int StyleUnderline = 4;
inline constexpr int StyleStrikeOut = 8;

// The default directories, each ending in "/"; when absent, FormCreate uses the current
// directory.
inline const QString CompDefDir = QStringLiteral("CompDefDir");
inline const QString CompUnitDir = QStringLiteral("CompUnitDir");

// The Free Pascal driver Check Unit runs; when absent or empty, the fpc found on PATH. Set by
// hand, or by Options.
inline const QString Compiler = QStringLiteral("Compiler");

// Read by the About box's mail button and never written, so that it can be set by hand.
inline const QString AuthorEMail = QStringLiteral("AuthorEMail");
inline const QString AuthorEMailDefault = QStringLiteral("oskarvel@kivforge.org");

} // namespace kiv2settings
