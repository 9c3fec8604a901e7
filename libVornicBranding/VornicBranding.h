#pragma once

// Branding of the edition that the running program belongs to: texts, numbers, flags, feature
// names, help entries, enabled sets and the splash description, chosen from the executable's name.

#include <map>
#include <set>
#include <string>

namespace Vornic
{

class CVornicBranding
{
public:
	enum Type : int
	{
		TypeTessary = 0,
		TypeDesigner = 1,
		TypeMovie = 2,
		TypeConverter = 3,
		TypeViewer = 4,
		TypeWebStarter = 5,
		TypeAdmin = 6,
	};

	enum TriStateBool : int
	{
		TriFalse = 0,
		TriTrue = 1,
		TriUnset = 2,
	};

	enum String : int
	{
		OrganizationName = 0,
		ProductName = 1,
		ProductShortName = 2,
		ApplicationName = 3,
		OrganizationDomain = 4,
		WindowIcon = 5,
		LogoIcon = 6,
		LogoWide = 7,
		ProgressAnimation = 8,
		LogoAnimation = 9,
		LogoSmall = 10,
		LogoWithText = 11,
		AboutImage = 12,
		AboutText = 13,
		UpdatesAndNewsIndex = 14,
		RightsNotice = 15,
		SupportLabel = 16,
		SupportAddress = 17,
		WebSite = 18,
		PurchaseLink = 19,
		ShowroomLink = 20,
		ForumLink = 21,
		NewsLink = 22,
		TutorialsLink = 23,
		ViewerDownloadLink = 24,
		UnusedText = 25,
		SupportedFormatsLink = 26,
		PrivacyPolicyLink = 27,
		SharingLink = 28,
		CrashReportEndpoint = 29,
		HelpLinkSuffix = 30,
		PdfAuthor = 31,
		PdfTitle = 32,
		PdfSubject = 33,
		PdfKeywords = 34,
		PdfProducer = 35,
		SceneFileFilter = 36,
		ArchiveFileFilter = 37,
		PackageFileFilter = 38,
		ViewerRelativePath = 39,
		ViewerInstallPath = 40,
		TessaryExecutableName = 41,
		ShowroomExecutableName = 42,
		DesignerExecutableName = 43,
		WebStarterExecutableName = 44,
		ConverterExecutableName = 45,
		MovieExecutableName = 46,
		AdminExecutableName = 47,
		TessaryRegistrationName = 48,
		ShowroomRegistrationName = 49,
		DesignerRegistrationName = 50,
		WebStarterRegistrationName = 51,
		ConverterRegistrationName = 52,
		MovieRegistrationName = 53,
		AdminRegistrationName = 54,
		ViewerSplashTessary = 55,
		ViewerSplashShowroom = 56,
	};

	enum Integer : int
	{
		DisplayVersion = 0,
		VersionMajor = 1,
		VersionMinor = 2,
		VersionReserved = 3,
		BaseVersionMajor = 4,
	};

	// Flags of the authoring application; the showroom reads AdvancedTooltips only.
	enum Boolean : int
	{
		Flag0 = 0,
		Flag1 = 1,
		Flag2 = 2,
		AdvancedTooltips = 3,
		Flag4 = 4,
		Flag5 = 5,
		Flag6 = 6,
		Flag7 = 7,
		Flag8 = 8,
		Flag9 = 9,
		Flag10 = 10,
		Flag11 = 11,
		Flag12 = 12,
		Flag13 = 13,
		Flag14 = 14,
		Flag15 = 15,
	};

	enum Feature : int
	{
		FeatureBasic = 0,
		FeatureSharing = 1,
		FeatureRendering = 2,
		FeatureAnimation = 3,
		FeatureAutomation = 4,
		FeatureCommandLine = 5,
		FeatureSimulation = 6,
		FeatureTextureBaking = 7,
		FeatureReserved = 8,
		FeatureVR = 9,
		FeatureEditionA = 10,
		FeatureEditionB = 11,
		FeatureConverter = 12,
		FeatureEnterprise = 13,
	};

	enum Help : int
	{
		TessaryHelpTitle = 0,
		TessaryHelpIcon = 1,
		TessaryHelpLink = 2,
		RenderingHelpTitle = 3,
		RenderingHelpIcon = 4,
		RenderingHelpLink = 5,
		DesignerHelpTitle = 6,
		DesignerHelpIcon = 7,
		DesignerHelpLink = 8,
		ScriptingHelpTitle = 9,
		ScriptingHelpIcon = 10,
		ScriptingHelpLink = 11,
	};

	// Set members are plain numbers.
	enum Workbench : int {};
	enum Library : int {};
	enum Importer : int {};
	enum Exporter : int {};

	struct splashScreen
	{
		int kind = 0;
		std::string imagePrefix;
		std::string textA;
		std::string textB;
		int fontSize = 12;
		bool optionA = false;
		bool optionB = false;
		int textRect[4] = {0, 0, 0, 0};
		int textColor[4] = {0, 0, 0, 255};
	};

	static bool setBrandingType(Type type);
	static CVornicBranding* getInstance();

	CVornicBranding();
	// An object filled for the given edition key and application kind instead of the running
	// executable's (for tools that inspect other editions).
	CVornicBranding(std::string key, Type type);

	std::string getBranding();
	void setBranding(std::string key);

	std::string getString(String key);
	int getInteger(Integer key);
	TriStateBool getBoolean(Boolean key);
	std::string getFeature(Feature key);
	std::string getHelp(Help key);
	std::map<Help, std::string> getTessaryHelp();
	std::map<Feature, std::string> getFeaturesList();
	std::set<Workbench> getWorkbenchesList();
	std::set<Library> getLibrariesList();
	std::set<Importer> getImportersList();
	std::set<Exporter> getExportersList();
	splashScreen getSplashScreen();
	void setSplashScreen(splashScreen splash);
	void initializeSplashScreen();
	void setBrandingPlugins();

	// The edition key of an executable path: its file name before the last ".", lower-cased.
	static std::string EditionKeyFromPath(const std::string& path);
	// The edition keys that select a row of their own, in table order.
	static const std::set<std::string>& EditionKeys();

private:
	// Writers of the tables: texts, numbers and flags only while not set yet.
	void SetString(String key, const std::string& value);
	void SetInteger(Integer key, int value);
	void SetBoolean(Boolean key, TriStateBool value);
	void Reset();
	void Fill(std::string key, Type type);
	void ApplyEditionRow(int row, Type type);
	void ApplyDefaultRow();
	void ApplyGenericSection(Type type);

	static CVornicBranding* m_instance;
	static Type m_brandingType;
	static bool m_brandingTypeIsSet;

	std::string m_branding;
	std::map<String, std::string> m_strings;
	std::map<Integer, int> m_integers;
	std::map<Boolean, TriStateBool> m_booleans;
	splashScreen m_splashScreen;
	std::map<Help, std::string> m_help;
	std::map<Feature, std::string> m_features;
	std::set<Workbench> m_workbenches;
	std::set<Library> m_libraries;
	std::set<Importer> m_importers;
	std::set<Exporter> m_exporters;

};

} // namespace Vornic
