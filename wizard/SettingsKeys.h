#pragma once

// Where the wizard keeps its settings between runs, and the name of every value.
//
// The values are listed in the order LoadFormSettings and SaveFormSettings handle them. A value
// that is absent leaves what the control or field already holds; the defaults beside the names
// are those design values (a colour's is the system colour it starts with), and the window and
// the editor are built from them.
namespace kiv2settings {

inline constexpr char KeyPath[] = "Software\\Kivforge";
inline constexpr char Section[] = "Kiv2";

// The main window's frame. Left and Top yield to the centred placement when the restored frame
// would be on no screen.
inline constexpr char Left[] = "Left";
inline constexpr int LeftDefault = 146;
inline constexpr char Top[] = "Top";
inline constexpr int TopDefault = 131;
inline constexpr char Width[] = "Width";
inline constexpr int WidthDefault = 652;
inline constexpr char Height[] = "Height";
inline constexpr int HeightDefault = 440;

// The width of the left page control; it is never narrower than its default.
inline constexpr char Splitter[] = "Splitter";
inline constexpr int SplitterDefault = 201;

// Colours are TColor values (0x00BBGGRR), see wizard/Colors.h.
inline constexpr char Color[] = "Color";          // the editor's paper: the system base colour
inline constexpr char FontColor[] = "Font Color"; // the editor's ink: the system text colour
inline constexpr char Tree[] = "Tree";            // all four trees: the system base colour

// The editor font's family and styles; its size is not kept, each run starts at the design size.
inline constexpr char Font[] = "Font";
inline constexpr char FontDefault[] = "MS Sans Serif";
inline constexpr int FontDesignPointSize = 9;
inline constexpr char Style[] = "Style";
inline constexpr int StyleDefault = 0;
inline constexpr int StyleBold = 1;
inline constexpr int StyleItalic = 2;
inline constexpr int StyleUnderline = 4;
inline constexpr int StyleStrikeOut = 8;

// The default directories, each ending in "/"; when absent, FormCreate uses the current
// directory.
inline constexpr char CompDefDir[] = "CompDefDir";
inline constexpr char CompUnitDir[] = "CompUnitDir";

// Read by the About box's mail button and never written, so that it can be set by hand.
inline constexpr char AuthorEMail[] = "AuthorEMail";
inline constexpr char AuthorEMailDefault[] = "oskarvel@kivforge.org";

} // namespace kiv2settings
