// The family tables of the font catalogue: 107 desktop families (with their look-alike substitutes)
// and 335 web families, by category.
#include "layout/font_catalog.h"

#include <utility>

#include "edit/lower_utf8.h"

namespace brivane::layout {
namespace {

// Entries follow the order in which buildCatalog adds the tables and the order of names within
// each, so these 30 names take positions 0 to 29. A name inserted here shifts the position of
// every later entry. The spelling is kept as the entry's name, while the index holds its
// lower-cased form.
constexpr std::string_view kDesktopSans[] = {
    "Aptos", "Aptos Display", "Aptos Light", "Aptos Narrow", "Arial", "Arial Narrow", "Avenir", "Avenir Next",
    "Bahnschrift", "Calibri", "Calibri Light", "Candara", "Century Gothic", "Corbel", "Franklin Gothic Book",
    "Franklin Gothic Medium", "Futura", "Gill Sans MT", "Helvetica", "Helvetica Neue", "Lucida Sans Unicode",
    "Microsoft Sans Serif", "Optima", "Segoe UI", "Segoe UI Light", "Segoe UI Semibold", "Tahoma",
    "Trebuchet MS", "Tw Cen MT", "Verdana",
};
// Slab faces such as Rockwell are filed as serif because there is no category of their own; the
// web table does the same with Roboto Slab.
constexpr std::string_view kDesktopSerif[] = {
    "Aptos Serif", "Baskerville", "Baskerville Old Face", "Bell MT", "Bodoni MT", "Book Antiqua",
    "Bookman Old Style", "Californian FB", "Cambria", "Centaur", "Century", "Century Schoolbook",
    "Constantia", "Didot", "Garamond", "Georgia", "Goudy Old Style", "High Tower Text", "Hoefler Text",
    "Palatino Linotype", "Perpetua", "Rockwell", "Sitka Text", "Times New Roman",
};
// One family name can be spread over several tables: Aptos is in the sans table, Aptos Serif in
// the serif one and Aptos Mono here, each as an entry of its own.
constexpr std::string_view kDesktopMono[] = {
    "Aptos Mono", "Cascadia Code", "Cascadia Mono", "Consolas", "Courier New", "Lucida Console",
    "Lucida Sans Typewriter", "Menlo", "Monaco", "OCR A Extended",
};
// The table alone decides the category, whatever the name suggests: Arial Black and Comic Sans MS
// count as Display although Arial is SansSerif. Their substitutes, Archivo Black and Comic Neue,
// are in the web display table, so the category survives the swap.
constexpr std::string_view kDesktopDisplay[] = {
    "Algerian", "Arial Black", "Bauhaus 93", "Berlin Sans FB", "Broadway", "Castellar", "Comic Sans MS",
    "Cooper Black", "Copperplate Gothic Bold", "Elephant", "Engravers MT", "Impact", "Jokerman",
    "Old English Text MT", "Papyrus", "Showcard Gothic", "Stencil", "Wide Latin",
};
// No name here has a row in kSubstitutes, so these entries all carry an empty substitute.
constexpr std::string_view kDesktopHandwriting[] = {
    "Bradley Hand ITC", "Brush Script MT", "Edwardian Script ITC", "Freestyle Script", "French Script MT",
    "Gabriola", "Ink Free", "Kunstler Script", "Lucida Calligraphy", "Lucida Handwriting", "Mistral",
    "Monotype Corsiva", "Palace Script MT", "Pristina", "Segoe Print", "Segoe Script", "Viner Hand ITC",
    "Vivaldi", "Vladimir Script",
};
// The only table that yields the Symbol category; there is no web counterpart. These entries have
// no substitute either: an ordinary text face would show letters where fonts such as Wingdings
// draw pictures.
constexpr std::string_view kDesktopSymbol[] = {
    "Segoe UI Symbol", "Symbol", "Webdings", "Wingdings", "Wingdings 2", "Wingdings 3",
};
// Web families start at position 107, after all the desktop ones. Besides being entries
// themselves, some names here are the targets of kSubstitutes, such as Arimo, Carlito and Open
// Sans; renaming one means changing its rows there too, or the substitute would no longer have an
// entry.
constexpr std::string_view kWebSans[] = {
    "Open Sans", "Roboto", "Lato", "Montserrat", "Source Sans 3", "Noto Sans", "Inter", "Poppins", "Raleway",
    "Nunito", "Nunito Sans", "Work Sans", "Ubuntu", "PT Sans", "PT Sans Narrow", "Fira Sans", "Rubik",
    "Mulish", "Barlow", "Cabin", "Josefin Sans", "Oswald", "Quicksand", "Manrope", "DM Sans", "Karla",
    "Archivo", "Titillium Web", "Exo 2", "Hind", "Questrial", "Libre Franklin", "IBM Plex Sans", "Lexend",
    "Outfit", "Public Sans", "Space Grotesk", "Plus Jakarta Sans", "Signika", "Dosis", "Overpass",
    "Assistant", "Heebo", "Oxygen", "Varela Round", "Asap", "Jost", "Kanit", "Maven Pro", "Sora", "Urbanist",
    "Figtree", "Atkinson Hyperlegible", "Didact Gothic", "Roboto Condensed", "Encode Sans", "Red Hat Display",
    "Red Hat Text", "Catamaran", "Prompt", "Arimo", "Carlito",
};
// Tinos, Gelasio and Caladea are the substitutes of Times New Roman, Georgia and Cambria, so their
// spelling has to agree with kSubstitutes.
constexpr std::string_view kWebSerif[] = {
    "Merriweather", "Playfair Display", "Lora", "PT Serif", "Noto Serif", "Source Serif 4", "EB Garamond",
    "Libre Baskerville", "Crimson Text", "Crimson Pro", "Cormorant Garamond", "Cormorant", "Cardo",
    "Spectral", "Literata", "Alegreya", "Vollkorn", "Bitter", "Arvo", "Roboto Slab", "Zilla Slab", "Domine",
    "IBM Plex Serif", "Libre Caslon Text", "Old Standard TT", "Neuton", "Frank Ruhl Libre", "Bodoni Moda",
    "Prata", "Newsreader", "Fraunces", "Gentium Book Plus", "Noticia Text", "Martel", "Sorts Mill Goudy",
    "Lustria", "Eczar", "Faustina", "Marcellus", "DM Serif Text", "Unna", "Gilda Display", "Slabo 27px",
    "Aleo", "Enriqueta", "Kreon", "Josefin Slab", "Sanchez", "Tinos", "Gelasio", "Caladea", "Linden Hill",
    "Rosarivo", "Brygada 1918", "Petrona", "Inknut Antiqua",
};
// Cousine, Inconsolata and Noto Sans Mono are the targets for Courier New, Consolas, and both
// Menlo and Monaco, which keeps a fixed-width family fixed-width after substitution.
constexpr std::string_view kWebMono[] = {
    "Roboto Mono", "Source Code Pro", "Fira Code", "JetBrains Mono", "IBM Plex Mono", "Inconsolata",
    "Space Mono", "Ubuntu Mono", "Courier Prime", "DM Mono", "Anonymous Pro", "Overpass Mono", "PT Mono",
    "Noto Sans Mono", "Red Hat Mono", "Cutive Mono", "Share Tech Mono", "Victor Mono", "Fira Mono",
    "Azeret Mono", "Spline Sans Mono", "Martian Mono", "Chivo Mono", "B612 Mono", "Oxygen Mono", "Cousine",
};
// Substitutes need not share their desktop family's style of name: Anton is the one for Impact and
// Limelight the one for Broadway.
constexpr std::string_view kWebDisplay[] = {
    "Anton", "Bebas Neue", "Lobster", "Righteous", "Alfa Slab One", "Bangers", "Fredoka", "Abril Fatface",
    "Archivo Black", "Black Ops One", "Bungee", "Chewy", "Cinzel", "Comfortaa", "Concert One", "Fjalla One",
    "Fugaz One", "Lilita One", "Luckiest Guy", "Monoton", "Passion One", "Press Start 2P", "Russo One",
    "Secular One", "Shrikhand", "Staatliches", "Teko", "Titan One", "Ultra", "Yeseva One", "Unica One",
    "Poiret One", "Special Elite", "Creepster", "Audiowide", "Orbitron", "Comic Neue", "Amatic SC",
    "Limelight", "Stardos Stencil", "UnifrakturMaguntia", "Lobster Two", "DM Serif Display", "Rye",
    "Sigmar One", "Squada One", "Bowlby One", "Rammetto One", "Boogaloo", "Carter One", "Days One", "Baloo 2",
    "Bree Serif", "Patua One", "Changa One", "Oleo Script", "Rozha One", "Megrim", "Syncopate", "Michroma",
    "Bungee Shade", "Frijole", "Modak", "Bungee Inline", "Paytone One", "Krona One", "Saira Stencil One",
    "Big Shoulders Display", "Racing Sans One", "Holtwood One SC", "Vast Shadow", "Codystar",
};
// The last table added, and the largest with 119 names, filling positions 323 to 441. None of them
// is a substitute for a desktop family.
constexpr std::string_view kWebHandwriting[] = {
    "Dancing Script", "Pacifico", "Great Vibes", "Caveat", "Satisfy", "Sacramento", "Kaushan Script",
    "Allura", "Alex Brush", "Parisienne", "Cookie", "Courgette", "Yellowtail", "Tangerine", "Pinyon Script",
    "Marck Script", "Indie Flower", "Shadows Into Light", "Patrick Hand", "Architects Daughter", "Handlee",
    "Kalam", "Gloria Hallelujah", "Homemade Apple", "Reenie Beanie", "Rock Salt", "Nothing You Could Do",
    "Covered By Your Grace", "Cedarville Cursive", "Bad Script", "Merienda", "Playball", "Mr Dafoe",
    "Niconne", "Italianno", "Petit Formal Script", "Herr Von Muellerhoff", "Monsieur La Doulaise", "Zeyada",
    "Damion", "Norican", "Kristi", "Mrs Saint Delafield", "Rouge Script", "Meddon", "Waiting for the Sunrise",
    "La Belle Aurore", "Give You Glory", "Over the Rainbow", "Just Another Hand", "Schoolbell", "Short Stack",
    "Coming Soon", "Annie Use Your Telescope", "Loved by the King", "The Girl Next Door", "Walter Turncoat",
    "Sue Ellen Francisco", "Dawning of a New Day", "Calligraffitti", "Permanent Marker", "Rancho", "Sofia",
    "Qwigley", "Bilbo Swash Caps", "Clicker Script", "Engagement", "Euphoria Script", "Felipa", "Grand Hotel",
    "Leckerli One", "Lily Script One", "Lovers Quarrel", "Miss Fajardose", "Mr De Haviland", "Mrs Sheppards",
    "Nanum Pen Script", "Neucha", "Oregano", "Pattaya", "Princess Sofia", "Ruthie", "Sail", "Seaweed Script",
    "Sriracha", "Stalemate", "Style Script", "Vibur", "Yesteryear", "Sedgwick Ave", "Shadows Into Light Two",
    "Gochi Hand", "Delius", "Crafty Girls", "Caveat Brush", "Bonheur Royale", "Birthstone", "Ephesis",
    "Explora", "Festive", "Grape Nuts", "Hurricane", "Imperial Script", "Kolker Brush", "Licorice",
    "Luxurious Script", "Ms Madi", "Oooh Baby", "Passions Conflict", "Puppies Play", "Send Flowers", "Smooch",
    "Splash", "Square Peg", "Twinkle Star", "Updock", "Water Brush", "Whisper", "WindSong",
};

// Desktop family and a freely available family with the same metrics or look.
constexpr std::pair<std::string_view, std::string_view> kSubstitutes[] = {
    {"Calibri", "Carlito"},
    {"Calibri Light", "Carlito"},
    {"Cambria", "Caladea"},
    {"Arial", "Arimo"},
    {"Arial Narrow", "PT Sans Narrow"},
    {"Arial Black", "Archivo Black"},
    {"Helvetica", "Arimo"},
    {"Helvetica Neue", "Arimo"},
    {"Microsoft Sans Serif", "Arimo"},
    {"Times New Roman", "Tinos"},
    {"Courier New", "Cousine"},
    {"Georgia", "Gelasio"},
    {"Garamond", "EB Garamond"},
    {"Franklin Gothic Book", "Libre Franklin"},
    {"Franklin Gothic Medium", "Libre Franklin"},
    {"Segoe UI", "Open Sans"},
    {"Segoe UI Light", "Open Sans"},
    {"Segoe UI Semibold", "Open Sans"},
    {"Consolas", "Inconsolata"},
    {"Comic Sans MS", "Comic Neue"},
    {"Impact", "Anton"},
    {"Century Gothic", "Didact Gothic"},
    {"Trebuchet MS", "Fira Sans"},
    {"Rockwell", "Roboto Slab"},
    {"Futura", "Jost"},
    {"Avenir", "Nunito Sans"},
    {"Avenir Next", "Nunito Sans"},
    {"Bahnschrift", "Barlow"},
    {"Baskerville", "Libre Baskerville"},
    {"Baskerville Old Face", "Libre Baskerville"},
    {"Bodoni MT", "Bodoni Moda"},
    {"Didot", "Bodoni Moda"},
    {"Menlo", "Noto Sans Mono"},
    {"Monaco", "Noto Sans Mono"},
    {"Goudy Old Style", "Sorts Mill Goudy"},
    {"Old English Text MT", "UnifrakturMaguntia"},
    {"Stencil", "Stardos Stencil"},
    {"Broadway", "Limelight"},
};

// Compares the spelling exactly, case included, so a row in kSubstitutes takes effect only if its
// first name is written as in the desktop tables; a mismatch raises no error and merely leaves the
// substitute empty. The linear scan runs once per desktop name, while the catalogue is built.
std::string_view substituteOf(std::string_view desktopName) {
  for (const auto& [name, substitute] : kSubstitutes) {
    if (name == desktopName) return substitute;
  }
  // Reached for families without a row, such as Verdana; the empty view is how an entry says it
  // has no substitute.
  return {};
}

// N is deduced from the array, so a table can gain or lose names without a count to keep in step.
// The index and the entries are filled together, and a repeated name, compared in lower case, adds
// to neither.
template <std::size_t N>
void addFamilies(FontCatalog& catalog, const std::string_view (&names)[N], FontCategory category, bool web) {
  for (const std::string_view name : names) {
    // A name already present keeps its first row, so a desktop family is never shadowed by a web one.
    if (!catalog.index.emplace(formula::toLowerUtf8(name), catalog.entries.size()).second) continue;
    // The index took entries.size() just before this push, so the stored position is exactly where
    // the entry lands. The views point into string literals and the constant tables, which live as
    // long as the program, so nothing is copied.
    catalog.entries.push_back({name, category, web, web ? std::string_view() : substituteOf(name)});
  }
}

FontCatalog buildCatalog() {
  using C = FontCategory;
  FontCatalog catalog;
  // 107 desktop and 335 web names make 442. The number only spares reallocations: the index stores
  // positions rather than pointers, so a longer table would still work.
  catalog.entries.reserve(442);
  // The desktop tables have to come before the web ones, because the first entry under a name
  // wins.
  addFamilies(catalog, kDesktopSans, C::SansSerif, false);
  addFamilies(catalog, kDesktopSerif, C::Serif, false);
  addFamilies(catalog, kDesktopMono, C::Monospace, false);
  addFamilies(catalog, kDesktopDisplay, C::Display, false);
  addFamilies(catalog, kDesktopHandwriting, C::Handwriting, false);
  addFamilies(catalog, kDesktopSymbol, C::Symbol, false);
  // From here on the web flag is true, which also skips the substitute lookup.
  addFamilies(catalog, kWebSans, C::SansSerif, true);
  addFamilies(catalog, kWebSerif, C::Serif, true);
  addFamilies(catalog, kWebMono, C::Monospace, true);
  addFamilies(catalog, kWebDisplay, C::Display, true);
  addFamilies(catalog, kWebHandwriting, C::Handwriting, true);
  return catalog;
}

}  // namespace

// Callers share one constant object, and the reference stays valid until the program's static
// objects are destroyed.
const FontCatalog& fontCatalog() {
  // Initialisation of a local static is thread-safe in C++, so simultaneous first calls build the
  // catalogue once and the others wait for it.
  static const FontCatalog catalog = buildCatalog();
  return catalog;
}

}  // namespace brivane::layout
