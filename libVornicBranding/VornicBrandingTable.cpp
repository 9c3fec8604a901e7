// The branding table: edition rows, the default row and the generic section.

#include "VornicBranding.h"

#include <cctype>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace Vornic
{

namespace
{

using Branding = CVornicBranding;

// Splash settings of one edition. The has-flags and the value -1 mean "not given"; ApplyEditionRow
// then leaves the matching field of m_splashScreen at its own default.
struct SplashRow
{
	bool present = false;
	const char* imagePrefix = "";
	bool hasBox = false;
	int rect[4] = {0, 0, 0, 0};
	bool hasColor = false;
	int color[4] = {0, 0, 0, 255};
	int fontSize = -1;
	int optionA = -1;
	int optionB = -1;
};

// One edition's data, with enum values held as plain numbers that ApplyEditionRow casts back.
// Texts, numbers and flags left out here are supplied later by ApplyGenericSection. Features, help
// entries and the four sets have no such fallback, so what a row omits stays absent.
struct EditionRow
{
	// Compared exactly with the result of EditionKeyFromPath, which is lower-cased and has no
	// extension, so each key must be written that way.
	std::vector<const char*> keys;
	std::vector<std::pair<int, const char*>> texts;
	std::vector<std::pair<int, int>> numbers;
	// The second number is a TriStateBool. A flag given as TriFalse is a decision, while one left
	// out is open to the generic default.
	std::vector<std::pair<int, int>> flags;
	std::vector<std::pair<int, const char*>> features;
	std::vector<std::pair<int, const char*>> help;
	std::vector<int> workbenches;
	std::vector<int> libraries;
	std::vector<int> importers;
	std::vector<int> exporters;
	SplashRow splash;
	// Texts that depend on the application kind.
	std::vector<std::pair<int, const char*>> (*perKind)(Branding::Type) = nullptr;
};

// The numbers first..last, without the excluded ones.
std::vector<int> Range(int first, int last, std::initializer_list<int> excluded = {})
{
	std::vector<int> out;
	for (int i = first; i <= last; ++i)
	{
		bool skip = false;
		for (int e : excluded)
			skip = skip || e == i;
		if (!skip)
			out.push_back(i);
	}
	return out;
}

// Appends the parts in order without removing duplicates; the sets they are inserted into do that.
// Join({{0}, Range(2, 8), {10, 12}}) gives the ten numbers 0, 2 to 8, 10 and 12, because a braced
// part lists elements and is not a count with a value.
std::vector<int> Join(std::initializer_list<std::vector<int>> parts)
{
	std::vector<int> out;
	for (const auto& part : parts)
		out.insert(out.end(), part.begin(), part.end());
	return out;
}

// Gives the image prefix only, so text box, colour, font size and options keep the defaults of
// splashScreen.
SplashRow Splash(const char* prefix)
{
	SplashRow s;
	s.present = true;
	s.imagePrefix = prefix;
	return s;
}

// Adds box and colour to the short form. Each list must hold no more than four numbers, the size
// of the array it is copied into. With the font size left at -1, the screen keeps its default of
// 12.
SplashRow Splash(const char* prefix, std::initializer_list<int> rect, std::initializer_list<int> color, int fontSize = -1)
{
	SplashRow s = Splash(prefix);
	s.hasBox = true;
	s.hasColor = true;
	int i = 0;
	for (int v : rect)
		s.rect[i++] = v;
	i = 0;
	for (int v : color)
		s.color[i++] = v;
	s.fontSize = fontSize;
	return s;
}

// Names for the tools that share row 6. They are applied before the row's own texts and so win
// over them. For TypeMovie, texts 1 and 2 come from here, while text 3 still comes from the row.
std::vector<std::pair<int, const char*>> EvenstarPerKind(Branding::Type type)
{
	std::vector<std::pair<int, const char*>> texts;
	switch (type)
	{
	case Branding::TypeDesigner:
		texts = {{1, "Evenstar Designer 5"}, {2, "Evenstar Designer"}};
		break;
	case Branding::TypeMovie:
		texts = {{1, "Evenstar Movie 5"}, {2, "Evenstar Movie"}};
		break;
	case Branding::TypeConverter:
		texts = {{1, "Evenstar Converter 5"}, {2, "Evenstar Converter"}};
		break;
	// The only kind here that also replaces text 3, ApplicationName.
	case Branding::TypeViewer:
		texts = {{1, "Evenstar VR Viewer 5"}, {2, "Evenstar Viewer"}, {3, "Evenstar VR Showroom"}};
		break;
	case Branding::TypeWebStarter:
		texts = {{1, "Evenstar Web 5"}, {2, "Evenstar Web"}};
		break;
	// The remaining kinds get an empty list, so the row's texts 1 to 3 apply unchanged.
	default:
		break;
	}
	return texts;
}

// Only the admin kind differs. Texts 19 and 29 do not occur in row 10 itself, so for the other
// kinds the purchase link and the crash endpoint come from the generic section.
std::vector<std::pair<int, const char*>> IronbarkPerKind(Branding::Type type)
{
	if (type != Branding::TypeAdmin)
		return {};
	return {{1, "Ironbark Admin 3"}, {2, "Ironbark Admin"}, {3, "Ironbark Administration"},
		{19, "https://ironbark.example/admin/purchase"}, {29, "https://crash.ironbark.example/admin/upload"}};
}

// The table is built on the first call and then shared. Being a local static, it is ready even
// when a branding object is created by a static initializer before main. Callers may keep
// references to its rows, since it is never changed afterwards.
const std::vector<EditionRow>& EditionRows()
{
	static const std::vector<EditionRow> rows = [] {
		// The size must match the highest index used below, so a new row needs a larger number
		// here. The row numbers in the comments count from 1: row 6 is r[5].
		std::vector<EditionRow> r(11);

		// Row 1
		r[0].keys = {"aldersoft studio"};
		// The order within the list is free because each number occurs once. If one occurred
		// twice, SetString would keep the first.
		r[0].texts = {{0, "Aldersoft"}, {1, "Aldersoft Studio 4"}, {2, "Studio"}, {3, "Aldersoft Studio"},
			{6, ":/CVornicTessary/Resources/Aldersoft/logo 130-130.png"},
			{7, ":/CVornicTessary/Resources/Aldersoft/logo_140_70.png"},
			{11, ":/CVornicTessary/Resources/Aldersoft/logo_with_text.png"}, {15, "(c) Aldersoft. All rights reserved."},
			{16, "Aldersoft support (support@aldersoft.example)"}, {17, "support@aldersoft.example"},
			{18, "https://aldersoft.example"}, {19, "https://aldersoft.example/purchase"},
			{23, "https://aldersoft.example/tutorials"}, {27, "https://aldersoft.example/privacy"},
			{31, "Aldersoft - https://aldersoft.example"}, {36, "Aldersoft Studio (*.sim)"},
			{37, "Aldersoft Archive (*.zim)"}, {41, "AldersoftStudio"}, {48, "Aldersoft Studio 4"},
			{5, ":/CVornicTessary/Resources/Aldersoft/icon.png"}};
		// No row gives number 4, so BaseVersionMajor is 17 from the generic section for every
		// edition, even where VersionMajor is the edition's own.
		r[0].numbers = {{0, 2025}, {1, 4}, {2, 1}, {3, 0}};
		// Feature 6 is missing, and nothing adds it later, so getFeature returns an empty text for
		// FeatureSimulation in this edition.
		r[0].features = {{0, "Basic"}, {1, "Sharing"}, {2, "Rendering"}, {3, "Animation"}, {4, "Automation"},
			{5, "Command Line"}, {7, "Texture Baking"}, {9, "VR"}};
		r[0].workbenches = Join({{0}, Range(2, 8), {10, 12}});
		r[0].libraries = Range(0, 5);
		r[0].importers = Range(0, 26);
		r[0].exporters = Range(0, 22);
		r[0].splash = Splash(":/CVornicTessary/Resources/Aldersoft/SplashScreen_");

		// Row 2
		r[1].keys = {"aldersoft lite"};
		// This row has no texts, numbers or flags. The program keeps its own feature list and
		// splash image but shows the generic names and version 17.
		r[1].features = {{0, "Basic"}, {1, "Sharing"}, {2, "Rendering"}, {3, "Animation"}, {4, "Automation"},
			{5, "Command Line"}, {6, "Simulation"}, {9, "VR"}};
		r[1].workbenches = Join({{0}, Range(2, 8), {10}});
		r[1].libraries = Range(0, 6);
		r[1].importers = Range(0, 25);
		r[1].exporters = Range(0, 23);
		r[1].splash = Splash(":/CVornicTessary/Resources/AldersoftLite/SplashScreen_");

		// Row 3
		r[2].keys = {"brightmere 3d"};
		r[2].texts = {{0, "Brightmere"}, {1, "Brightmere 3D 9"}, {2, "Brightmere 3D"}, {3, "Brightmere 3D Studio"},
			{5, ":/CVornicTessary/Resources/Brightmere/icon.png"}, {6, ":/CVornicTessary/Resources/Brightmere/logo.png"},
			{7, ":/CVornicTessary/Resources/Brightmere/logo_wide.png"}, {8, ":/CVornicTessary/Resources/Brightmere/progress.gif"},
			{9, ":/CVornicTessary/Resources/Brightmere/logo.gif"}, {11, ":/CVornicTessary/Resources/Brightmere/logo_text.png"},
			{14, "brightmere_news_index.json"}, {16, "Brightmere support (help@brightmere.example)"},
			{17, "help@brightmere.example"}, {18, "https://brightmere.example"}, {19, "https://brightmere.example/buy"},
			{23, "https://brightmere.example/learn"}, {30, "?utm_source=Brightmere"}, {32, "Brightmere PDF"},
			{33, "Brightmere 3D Export"}, {34, "Brightmere;PDF;3D"}, {35, "Brightmere - https://brightmere.example"}};
		r[2].numbers = {{0, 9}, {1, 9}, {2, 0}, {3, 0}};
		r[2].features = {{0, "Basic"}, {1, "Sharing"}, {2, "Rendering"}, {3, "Animation"}, {4, "Automation"},
			{5, "Command Line"}, {6, "Simulation"}, {7, "Texture Baking"}, {9, "VR"}};
		r[2].workbenches = Join({{0}, Range(2, 8), {10, 12}});
		r[2].libraries = Range(0, 6);
		r[2].importers = Range(0, 28);
		r[2].exporters = Range(0, 26);
		// No font size is given, so 12 from splashScreen applies. The 14 set in ApplyDefaultRow is
		// not used, as that function does not run when a row matches.
		r[2].splash = Splash(":/CVornicTessary/Resources/Brightmere/SplashScreen_", {200, 400, 140, 90}, {255, 255, 255, 255});

		// Row 4
		r[3].keys = {"cobaltforge"};
		// The row carries no numbers, so the version values come from the generic section although
		// all names are the edition's own.
		r[3].texts = {{0, "Cobalt Forge"}, {1, "Cobalt Forge Pro"}, {2, "Forge"}, {3, "Cobalt Forge"},
			{5, ":/CVornicTessary/Resources/Cobalt/icon.png"}, {6, ":/CVornicTessary/Resources/Cobalt/logo.png"},
			{7, ":/CVornicTessary/Resources/Cobalt/logo_wide.png"}, {11, ":/CVornicTessary/Resources/Cobalt/logo_text.png"},
			{14, "cobalt_news_index.json"}, {15, "(c) Cobalt Forge."}, {16, "Cobalt Forge support (support@cobaltforge.example)"},
			{17, "support@cobaltforge.example"}, {18, "https://cobaltforge.example"}, {19, "https://cobaltforge.example/store"},
			{20, "https://cobaltforge.example/showroom"}, {23, "https://cobaltforge.example/videos"},
			{27, "https://cobaltforge.example/privacy"}, {31, "Cobalt Forge - https://cobaltforge.example"},
			{36, "Cobalt Forge (*.sim)"}, {37, "Cobalt Forge Archive (*.zim)"}, {38, "Cobalt Forge VR (*.vrpackage)"}};
		// These three would otherwise become TriTrue in the generic section. Number 3 is
		// AdvancedTooltips, which is thus off in this edition.
		r[3].flags = {{0, Branding::TriFalse}, {2, Branding::TriFalse}, {3, Branding::TriFalse}};
		r[3].features = {{0, "Basic"}, {2, "Rendering"}, {3, "Animation"}, {9, "VR"}, {13, "Enterprise"}};
		r[3].workbenches = {0, 2, 3, 4};
		r[3].libraries = Range(0, 4);
		r[3].importers = Range(0, 27);
		r[3].exporters = Range(0, 25);
		r[3].splash = Splash(":/CVornicTessary/Resources/Cobalt/SplashScreen_", {30, 300, 200, 60}, {20, 60, 160, 255});

		// Row 5
		r[4].keys = {"dunmore visual"};
		// Text 6 is given but not text 5, so the generic section uses this logo as the window icon
		// too.
		r[4].texts = {{0, "Dunmore"}, {1, "Dunmore Visual 2"}, {2, "Visual"}, {3, "Dunmore Visual"},
			{6, ":/CVornicTessary/Resources/Dunmore/logo.png"}, {16, "Dunmore support (care@dunmore.example)"},
			{17, "care@dunmore.example"}, {39, "/Dunmore Viewer/Dunmore Viewer.app"},
			{40, "/Library/Application Support/Dunmore/Dunmore Viewer.app"}, {42, "DunmoreShowroom"},
			{49, "Dunmore Showroom"}, {56, ":/CVornicVRShowroom/Resources/Dunmore/Splash.png"}};
		r[4].numbers = {{0, 2024}, {1, 2}, {2, 0}, {3, 0}};
		r[4].features = {{0, "Basic"}, {1, "Sharing"}, {2, "Rendering"}, {3, "Animation"}, {4, "Automation"},
			{5, "Command Line"}, {6, "Simulation"}, {7, "Texture Baking"}, {9, "VR"}};
		r[4].workbenches = Join({{0}, Range(2, 8), {10}});
		r[4].libraries = Range(0, 6);
		r[4].importers = Range(0, 25);
		r[4].exporters = Range(0, 22);
		r[4].splash = Splash(":/CVornicTessary/Resources/Dunmore/SplashScreen_");

		// Row 6: one edition of several tools
		r[5].keys = {"evenstar", "evenstar designer", "evenstar movie", "evenstar converter", "evenstar viewer", "evenstar web"};
		// Texts 1 to 3 are what remains for kinds that the perKind function does not name; the
		// rest is shared by all six keys.
		r[5].texts = {{0, "Evenstar"}, {1, "Evenstar 5"}, {2, "Evenstar"}, {3, "Evenstar Studio"},
			{5, ":/CVornicTessary/Resources/Evenstar/icon.png"}, {6, ":/CVornicTessary/Resources/Evenstar/logo.png"},
			{7, ":/CVornicTessary/Resources/Evenstar/logo_wide.png"}, {11, ":/CVornicTessary/Resources/Evenstar/logo_text.png"},
			{15, "(c) Evenstar."}, {16, "Evenstar support (support@evenstar.example)"}, {17, "support@evenstar.example"},
			{18, "https://evenstar.example"}, {19, "https://evenstar.example/buy"}, {23, "https://evenstar.example/tutorials"},
			{31, "Evenstar - https://evenstar.example"}, {36, "Evenstar (*.sim)"}, {37, "Evenstar Archive (*.zim)"},
			{39, "/Evenstar Viewer/Evenstar Viewer.app"}, {40, "/Library/Application Support/Evenstar/Evenstar Viewer.app"},
			{41, "Evenstar"}, {42, "EvenstarShowroom"}, {43, "EvenstarDesigner"}, {44, "EvenstarWeb"},
			{45, "EvenstarConverter"}, {46, "EvenstarMovie"}, {47, "EvenstarAdmin"}, {48, "Evenstar 5"},
			{49, "Evenstar Showroom"}, {50, "Evenstar Designer"}, {51, "Evenstar Web"}, {52, "Evenstar Converter"},
			{53, "Evenstar Movie"}, {54, "Evenstar Admin"}, {56, ":/CVornicVRShowroom/Resources/Evenstar/Splash.png"},
			{14, "evenstar_news_index.json"}, {27, "https://evenstar.example/privacy"}, {20, "https://evenstar.example/vr"}};
		r[5].numbers = {{0, 5}, {1, 5}, {2, 0}, {3, 0}};
		// Only flag 1 changes the outcome, since the generic section would set 0 and 2 to TriTrue
		// anyway.
		r[5].flags = {{0, Branding::TriTrue}, {1, Branding::TriFalse}, {2, Branding::TriTrue}};
		r[5].features = {{0, "Basic"}, {1, "Sharing"}, {2, "Rendering"}, {3, "Animation"}, {4, "Automation"},
			{5, "Command Line"}, {6, "Simulation"}, {7, "Texture Baking"}, {9, "VR"}, {12, "Evenstar Converter"}};
		r[5].workbenches = Join({{0}, Range(2, 8), {9}});
		r[5].libraries = Range(0, 6);
		// Includes 31, which the default row leaves out, so an edition's set is not always a
		// subset of the default one.
		r[5].importers = Range(0, 32);
		r[5].exporters = Range(0, 26);
		r[5].splash = Splash(":/CVornicTessary/Resources/Evenstar/SplashScreen_", {100, 420, 300, 40}, {240, 240, 240, 255});
		r[5].perKind = EvenstarPerKind;

		// Rows 7 to 9: editions of the viewer and showroom
		const char* viewerKeys[3] = {"fenwickvrshowroom", "glenhollowvrshowroom", "harrowgatevrshowroom"};
		// The arrays are local to this function, but the rows keep only the pointers to the string
		// literals, which last for the whole run.
		const char* viewerTexts[3][9] = {
			{"Fenwick", "Fenwick VR Viewer", "Fenwick VR", "Fenwick VR Showroom", "/VR Viewer/Fenwick VR Viewer.app",
				"/Library/Application Support/Fenwick/VR Viewer/Fenwick VR Viewer.app", "FenwickVRShowroom",
				"Fenwick VR Showroom", ":/CVornicVRShowroom/Resources/Fenwick/RIZiziriSplash.png"},
			{"Glenhollow", "Glenhollow VR Viewer", "Glenhollow VR", "Glenhollow VR Showroom",
				"/VR Viewer/Glenhollow VR Viewer.app", "/Library/Application Support/Glenhollow/VR Viewer/Glenhollow VR Viewer.app",
				"GlenhollowVRShowroom", "Glenhollow VR Showroom", ":/CVornicVRShowroom/Resources/Glenhollow/RIZiziriSplash.png"},
			{"Harrowgate", "Harrowgate VR Viewer", "Harrowgate VR", "Harrowgate VR Showroom",
				"/VR Viewer/Harrowgate VR Viewer.app", "/Library/Application Support/Harrowgate/VR Viewer/Harrowgate VR Viewer.app",
				"HarrowgateVRShowroom", "Harrowgate VR Showroom", ":/CVornicVRShowroom/Resources/Harrowgate/RIZiziriSplash.png"}};
		// Gives the text number for each column of viewerTexts, so both must stay in the same
		// order: column 4 is text 39 and column 8 is text 56.
		const int viewerKeysOfTexts[9] = {0, 1, 2, 3, 39, 40, 42, 49, 56};
		for (int v = 0; v < 3; ++v)
		{
			// v runs from 0 to 2 and fills r[6] to r[8]. These rows set no features, help, sets or
			// splash, so those tables stay empty and the splash kind stays 0.
			EditionRow& row = r[6 + v];
			row.keys = {viewerKeys[v]};
			for (int t = 0; t < 9; ++t)
				row.texts.emplace_back(viewerKeysOfTexts[t], viewerTexts[v][t]);
			// The major version grows with the position: 3, 4 and 5 for the three keys in order.
			row.numbers = {{0, 2026}, {1, 3 + v}, {2, 0}, {3, 0}};
		}

		// Row 10
		r[9].keys = {"ironbark", "ironbark admin", "ironbarkadmin"};
		r[9].texts = {{0, "Ironbark"}, {1, "Ironbark 3"}, {2, "Ironbark"}, {3, "Ironbark Studio"},
			{5, ":/CVornicTessary/Resources/Ironbark/icon.png"}, {6, ":/CVornicTessary/Resources/Ironbark/logo.png"},
			{7, ":/CVornicTessary/Resources/Ironbark/logo_wide.png"}, {11, ":/CVornicTessary/Resources/Ironbark/logo_text.png"},
			{16, "Ironbark support (support@ironbark.example)"}, {17, "support@ironbark.example"},
			{18, "https://ironbark.example"}, {23, "https://ironbark.example/tutorials"}, {32, "Ironbark PDF"},
			{33, "Ironbark Export"}, {36, "Ironbark (*.sim)"}, {37, "Ironbark Archive (*.zim)"},
			{41, "Ironbark"}, {42, "IronbarkShowroom"}, {47, "IronbarkAdmin"}, {49, "Ironbark Showroom"},
			{54, "Ironbark Admin"}};
		// Flags 1, 2 and 6 are left to the generic section and become TriTrue. Flag 14 gets no
		// entry at all. Flag 15 is switched on here against the generic TriFalse.
		r[9].flags = {{0, Branding::TriTrue}, {3, Branding::TriTrue}, {4, Branding::TriFalse}, {5, Branding::TriFalse},
			{7, Branding::TriFalse}, {8, Branding::TriTrue}, {9, Branding::TriFalse}, {10, Branding::TriTrue},
			{11, Branding::TriFalse}, {12, Branding::TriTrue}, {13, Branding::TriFalse}, {15, Branding::TriTrue}};
		r[9].features = {{0, "Basic"}, {1, "Sharing"}, {2, "Rendering"}, {3, "Animation"}, {10, "Ironbark Cloud"},
			{11, "Ironbark Teams"}, {13, "Enterprise"}};
		// The only row with help entries. For every other matched edition getHelp returns empty
		// texts, because the default help belongs to ApplyDefaultRow.
		r[9].help = {{0, "Ironbark Help"}, {1, ":/CVornicTessary/Resources/Ironbark/help.png"},
			{2, "https://ironbark.example/help"}};
		r[9].workbenches = {0, 2, 11};
		r[9].libraries = Range(0, 4);
		// The two parts together give 0 to 32 without a gap.
		r[9].importers = Join({Range(0, 30), {31, 32}});
		r[9].exporters = Range(0, 24);
		r[9].splash = Splash(":/CVornicTessary/Resources/Ironbark/SplashScreen_", {50, 380, 220, 80}, {255, 200, 0, 255}, 16);
		// Must follow the assignment of splash, which would put the option back to -1. optionB
		// stays -1 and so keeps its default, false.
		r[9].splash.optionA = 1;
		r[9].perKind = IronbarkPerKind;

		// Row 11
		r[10].keys = {"juniper kiosk"};
		// Names and splash only: the feature list and the four sets stay empty for this edition,
		// while version numbers and flags come from the generic section.
		r[10].texts = {{0, "Juniper"}, {1, "Juniper Kiosk 1"}, {2, "Kiosk"}, {3, "Juniper Kiosk"},
			{6, ":/CVornicTessary/Resources/Juniper/logo.png"}, {16, "Juniper support (kiosk@juniper.example)"},
			{17, "kiosk@juniper.example"}, {18, "https://juniper.example"}, {19, "https://juniper.example/order"},
			{43, "JuniperDesigner"}, {50, "Juniper Designer"}};
		r[10].splash = Splash(":/CVornicTessary/Resources/Juniper/SplashScreen_", {10, 10, 300, 50}, {0, 0, 0, 255}, 18);
		r[10].splash.optionB = 1;
		return r;
	}();
	return rows;
}

} // namespace

// Collects the keys of all rows once, 18 in total. A program whose key is not among them gets the
// default row.
const std::set<std::string>& CVornicBranding::EditionKeys()
{
	static const std::set<std::string> keys = [] {
		std::set<std::string> out;
		for (const EditionRow& row : EditionRows())
			out.insert(row.keys.begin(), row.keys.end());
		return out;
	}();
	return keys;
}

// Copies one row into the object. The index counts from 0 and is not checked here; Fill passes
// only positions it has found in the table.
void CVornicBranding::ApplyEditionRow(int index, Type type)
{
	const EditionRow& row = EditionRows()[static_cast<size_t>(index)];
	// Has to come before the row's texts, because SetString keeps the first text. The other way
	// round, texts 1 to 3 of the row would hide the names for the kind.
	if (row.perKind != nullptr)
		for (const auto& text : row.perKind(type))
			SetString(static_cast<String>(text.first), text.second);
	for (const auto& text : row.texts)
		SetString(static_cast<String>(text.first), text.second);
	for (const auto& number : row.numbers)
		SetInteger(static_cast<Integer>(number.first), number.second);
	for (const auto& flag : row.flags)
		SetBoolean(static_cast<Boolean>(flag.first), static_cast<TriStateBool>(flag.second));
	// Features and help entries are assigned directly and replace an existing entry, unlike texts,
	// numbers and flags.
	for (const auto& feature : row.features)
		m_features[static_cast<Feature>(feature.first)] = feature.second;
	for (const auto& entry : row.help)
		m_help[static_cast<Help>(entry.first)] = entry.second;
	// These enums have a fixed underlying type and no named members, so any int can be cast to
	// them and back unchanged.
	for (int member : row.workbenches)
		m_workbenches.insert(static_cast<Workbench>(member));
	for (int member : row.libraries)
		m_libraries.insert(static_cast<Library>(member));
	for (int member : row.importers)
		m_importers.insert(static_cast<Importer>(member));
	for (int member : row.exporters)
		m_exporters.insert(static_cast<Exporter>(member));
	const SplashRow& splash = row.splash;
	// Without splash data the object keeps kind 0 and an empty image prefix.
	if (splash.present)
	{
		m_splashScreen.kind = 1;
		m_splashScreen.imagePrefix = splash.imagePrefix;
		if (splash.hasBox)
			for (int i = 0; i < 4; ++i)
				m_splashScreen.textRect[i] = splash.rect[i];
		if (splash.hasColor)
			for (int i = 0; i < 4; ++i)
				m_splashScreen.textColor[i] = splash.color[i];
		// Only rows 10 and 11 give a size, 16 and 18; the test for -1 keeps 12 for the others.
		if (splash.fontSize >= 0)
			m_splashScreen.fontSize = splash.fontSize;
		// Three states are needed in the row: -1 leaves the option alone, 0 switches it off and 1
		// switches it on.
		if (splash.optionA >= 0)
			m_splashScreen.optionA = splash.optionA != 0;
		if (splash.optionB >= 0)
			m_splashScreen.optionB = splash.optionB != 0;
	}
}

// Used when no edition key matches. It fills features, help, sets and splash only; texts, numbers
// and flags are all left for ApplyGenericSection, which runs afterwards in either case.
void CVornicBranding::ApplyDefaultRow()
{
	const std::pair<Feature, const char*> features[] = {{FeatureBasic, "Basic"}, {FeatureSharing, "Sharing"},
		{FeatureRendering, "Rendering"}, {FeatureAnimation, "Animation"}, {FeatureAutomation, "Automation"},
		{FeatureCommandLine, "Command Line"}, {FeatureSimulation, "Simulation"}, {FeatureTextureBaking, "Texture Baking"},
		{FeatureVR, "VR"}, {FeatureConverter, "Vornic CAD Converter"}, {FeatureEnterprise, "Enterprise"}};
	for (const auto& feature : features)
		m_features[feature.first] = feature.second;

	const std::pair<Help, const char*> help[] = {{TessaryHelpTitle, "Tessary Help"},
		{TessaryHelpIcon, ":/CVornicTessary/Resources/Help/tessary_help.png"},
		{TessaryHelpLink, "https://help.vornic.example/tessary"}, {RenderingHelpTitle, "Rendering Help"},
		{RenderingHelpIcon, ":/CVornicTessary/Resources/Help/rendering_help.png"},
		{RenderingHelpLink, "https://help.vornic.example/rendering"}, {DesignerHelpTitle, "Designer Help"},
		{DesignerHelpIcon, ":/CVornicTessary/Resources/Help/designer_help.png"},
		{DesignerHelpLink, "https://help.vornic.example/designer"}, {ScriptingHelpTitle, "Scripting Help"},
		{ScriptingHelpIcon, ":/CVornicTessary/Resources/Help/scripting_help.png"},
		{ScriptingHelpLink, "https://help.vornic.example/scripting"}};
	for (const auto& entry : help)
		m_help[entry.first] = entry.second;

	for (int member : Join({{0}, Range(2, 8), {10, 12}}))
		m_workbenches.insert(static_cast<Workbench>(member));
	for (int member : Range(0, 6))
		m_libraries.insert(static_cast<Library>(member));
	// 0 to 39 without 31 and 38 makes 38 importers.
	for (int member : Range(0, 39, {31, 38}))
		m_importers.insert(static_cast<Importer>(member));
	// 0 to 29 without 22 makes 29 exporters.
	for (int member : Range(0, 29, {22}))
		m_exporters.insert(static_cast<Exporter>(member));

	m_splashScreen.kind = 1;
	m_splashScreen.imagePrefix = ":/CVornicTessary/Resources/SplashScreen_";
	m_splashScreen.fontSize = 14;
	m_splashScreen.optionA = false;
	m_splashScreen.optionB = false;
	const int rect[4] = {235, 430, 120, 100};
	const int color[4] = {230, 180, 50, 255};
	for (int i = 0; i < 4; ++i)
	{
		m_splashScreen.textRect[i] = rect[i];
		m_splashScreen.textColor[i] = color[i];
	}
}

// Values for every text, number and flag that the row left unset. The crash-report endpoint and
// the download link carry no key: the showroom adds its upload and download keys from its settings.
void CVornicBranding::ApplyGenericSection(Type type)
{
	SetString(OrganizationName, "Vornic");
	// Kinds other than viewer and designer share the last text, so a converter without an edition
	// row has the same product name as the main application.
	SetString(ProductName, type == TypeViewer ? "Vornic VR Viewer" : type == TypeDesigner ? "Vornic Template Designer 17" : "Vornic Tessary 17");
	SetString(ProductShortName, type == TypeViewer ? "VR Viewer" : type == TypeDesigner ? "Designer" : "Tessary");
	SetString(ApplicationName, type == TypeViewer ? "Vornic VR Showroom" : "Vornic Tessary 2028");
	SetString(OrganizationDomain, "vornic.example");
	SetString(LogoIcon, ":/CVornicTessary/Resources/logo 130-130.png");
	// Must come after LogoIcon, whose final value it copies. An edition with its own logo but no
	// window icon thus shows its logo in both places.
	SetString(WindowIcon, getString(LogoIcon));
	SetString(LogoWide, ":/CVornicTessary/Resources/logo_140_70.png");
	SetString(ProgressAnimation, ":/CVornicTessary/Resources/Gif/Pogress.gif");
	SetString(LogoAnimation, ":/CVornicTessary/Resources/logo.gif");
	SetString(LogoSmall, ":/CVornicTessary/Resources/logo_32_32.png");
	SetString(LogoWithText, ":/CVornicTessary/Resources/Vornic_logo_with_text.png");
	SetString(AboutImage, ":/CVornicTessary/Resources/about.png");
	SetString(AboutText, "Vornic Tessary");
	SetString(UpdatesAndNewsIndex, "updates_and_news_index_v2.json");
	SetString(RightsNotice, "(c) Vornic. All rights reserved.");
	SetString(SupportLabel, "Vornic support (support@vornic.example)");
	SetString(SupportAddress, "support@vornic.example");
	SetString(WebSite, "https://www.vornic.example");
	SetString(PurchaseLink, "https://www.vornic.example/purchase");
	SetString(ShowroomLink, "https://www.vornic.example/showroom");
	SetString(ForumLink, "https://forum.vornic.example");
	SetString(NewsLink, "https://www.vornic.example/news");
	SetString(TutorialsLink, "https://www.vornic.example/tutorials");
	SetString(ViewerDownloadLink, "https://downloads.vornic.example/viewer/Vornic_VR_Viewer_latest.pkg");
	SetString(SupportedFormatsLink, type == TypeConverter ? "https://www.vornic.example/converter/formats" : "https://www.vornic.example/tessary/formats");
	SetString(PrivacyPolicyLink, "https://www.vornic.example/privacy");
	SetString(SharingLink, "https://share.vornic.example");
	SetString(CrashReportEndpoint, "https://crash.vornic.example/api/upload");
	SetString(HelpLinkSuffix, "?utm_source=Tessary&utm_medium=TessaryHelp&utm_campaign=TessaryHelp");
	SetString(PdfAuthor, "Vornic - https://www.vornic.example");
	SetString(PdfTitle, "Vornic Generated PDF");
	SetString(PdfSubject, "Vornic 3D Export");
	SetString(PdfKeywords, "Vornic;PDF;U3D;3D");
	SetString(PdfProducer, "Vornic - https://www.vornic.example");
	SetString(SceneFileFilter, "Vornic Tessary (*.sim)");
	SetString(ArchiveFileFilter, "Vornic Archive (*.zim)");
	SetString(PackageFileFilter, "Vornic VR (*.vrpackage)");
	SetString(ViewerRelativePath, "/VR Viewer/Vornic VR Viewer.app");
	SetString(ViewerInstallPath, "/Library/Application Support/Vornic/VR Viewer/Vornic VR Viewer.app");
	SetString(TessaryExecutableName, "VornicTessary");
	SetString(ShowroomExecutableName, "VornicVRShowroom");
	SetString(DesignerExecutableName, "VornicDesigner");
	SetString(WebStarterExecutableName, "VornicWebStarter");
	SetString(ConverterExecutableName, "VornicConverter");
	SetString(MovieExecutableName, "VornicMovie");
	SetString(AdminExecutableName, "VornicAdmin");
	SetString(TessaryRegistrationName, "Vornic Tessary 17");
	SetString(ShowroomRegistrationName, "Vornic VR Showroom");
	SetString(DesignerRegistrationName, "Vornic Template Designer 17");
	SetString(WebStarterRegistrationName, "Vornic Web Starter 17");
	SetString(ConverterRegistrationName, "Vornic CAD Converter 17");
	SetString(MovieRegistrationName, "Vornic Movie 17");
	SetString(AdminRegistrationName, "Vornic Admin 17");
	SetString(ViewerSplashTessary, ":/CVornicTessary/Resources/RIZiziriSplash.png");
	SetString(ViewerSplashShowroom, ":/CVornicVRShowroom/Resources/RIZiziriSplash.png");
	// Key 25 stays empty; make sure it exists like every other text key.
	m_strings.try_emplace(UnusedText);

	// A number from the row stays, even a 0. Row 1 keeps its minor version 1, while an edition
	// without numbers gets 17 and 0.
	SetInteger(DisplayVersion, 2026);
	SetInteger(VersionMajor, 17);
	SetInteger(VersionMinor, 0);
	SetInteger(VersionReserved, 0);
	SetInteger(BaseVersionMajor, 17);

	// Stops at 13 on purpose of the layout: 14 has no entry and 15 has a different default, set
	// below.
	for (int key = 0; key <= 13; ++key)
		SetBoolean(static_cast<Boolean>(key), TriTrue);
	SetBoolean(Flag15, TriFalse);
}

// Takes the kind declared for the whole process, not the one an object may have received through
// the two-argument constructor.
void CVornicBranding::setBranding(std::string key)
{
	Fill(std::move(key), m_brandingType);
}

// Picks the row and runs the two filling steps. The key must equal an edition key completely; a
// longer name that merely starts with one, such as "cobaltforge2", gets the default row.
void CVornicBranding::Fill(std::string key, Type type)
{
	// Stored whether or not a row matches, so getBranding can return it without reading the
	// executable's path again.
	m_branding = key;
	const std::vector<EditionRow>& rows = EditionRows();
	int match = -1;
	// The break below leaves only the inner loop; the test of match ends the outer one, so the
	// first row with the key is taken.
	for (size_t i = 0; i < rows.size() && match < 0; ++i)
		for (const char* editionKey : rows[i].keys)
			if (key == editionKey)
			{
				match = static_cast<int>(i);
				break;
			}
	if (match >= 0)
		ApplyEditionRow(match, type);
	else
		ApplyDefaultRow();
	// Has to run last. Its values are fallbacks, and since the writers keep what is already there,
	// running it first would hide the texts, numbers and flags of every edition.
	ApplyGenericSection(type);
}

} // namespace Vornic
