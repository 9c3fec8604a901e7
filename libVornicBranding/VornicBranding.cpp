/*
 * Builds the branding object of the running program and gives access to its tables. The first
 * getInstance call creates the object: the constructor resets it, takes the edition key from the
 * executable's file name and passes it to setBranding, which fills the tables for the declared
 * application kind. setBrandingType must therefore run before that first call. The writers keep
 * the first real value a key receives, so whoever writes earlier wins over later defaults. Getters
 * hand out copies, so callers cannot change the tables through them.
 */
#include "VornicBranding.h"

#include <locale>
#include <utility>
#include <unistd.h>

namespace Vornic
{

CVornicBranding* CVornicBranding::m_instance = nullptr;
CVornicBranding::Type CVornicBranding::m_brandingType = CVornicBranding::TypeTessary;
bool CVornicBranding::m_brandingTypeIsSet = false;

// The first call decides and later ones change nothing. The constant result lets a static
// initializer make the call before main.
bool CVornicBranding::setBrandingType(Type type)
{
	if (!m_brandingTypeIsSet)
	{
		m_brandingType = type;
		m_brandingTypeIsSet = true;
	}
	return true;
}

CVornicBranding* CVornicBranding::getInstance()
{
	if (m_instance != nullptr)
		return m_instance;
	if (!m_brandingTypeIsSet)
		m_brandingType = TypeTessary;
	m_instance = new CVornicBranding();
	return m_instance;
}

CVornicBranding::CVornicBranding()
{
	Reset();
	setBranding(getBranding());
}

// Leaves the shared instance and the declared kind alone, so objects for several editions can
// exist side by side.
CVornicBranding::CVornicBranding(std::string key, Type type)
{
	Reset();
	Fill(std::move(key), type);
}

void CVornicBranding::Reset()
{
	// SetInteger takes a negative number as not set yet. Starting from 0 would block the later
	// values, since 0 is a valid number.
	for (int key = 0; key <= 4; ++key)
		m_integers[static_cast<Integer>(key)] = -1;
	// Flag 14 gets no entry, so getBoolean falls back to TriFalse for it.
	for (int key = 0; key <= 15; ++key)
		if (key != 14)
			m_booleans[static_cast<Boolean>(key)] = TriUnset;
	m_branding.clear();
}

std::string CVornicBranding::EditionKeyFromPath(const std::string& path)
{
	const size_t separator = path.find_last_of("/\\");
	std::string name = separator == std::string::npos ? path : path.substr(separator + 1);
	// The directory is cut off first so that a dot in a folder name cannot shorten the result:
	// "/opt/My.App/Scene Tool.bin" becomes "Scene Tool.bin" and then "scene tool".
	const size_t dot = name.rfind('.');
	if (dot != std::string::npos)
		name.resize(dot);
	const std::locale locale;
	const auto& ctype = std::use_facet<std::ctype<char>>(locale);
	for (char& c : name)
		c = ctype.tolower(c);
	return name;
}

// The running executable's path comes from /proc/self/exe; a path that does not fit the buffer
// gives the empty key.
std::string CVornicBranding::getBranding()
{
	if (!m_branding.empty())
		return m_branding;
	char buffer[1024];
	const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer));
	// readlink cuts a long path silently and adds no terminator. A length of 1024 may thus be a
	// truncated path, and 1023 is the longest accepted.
	if (length <= 0 || static_cast<size_t>(length) >= sizeof(buffer))
		return std::string();
	return EditionKeyFromPath(std::string(buffer, static_cast<size_t>(length)));
}

std::string CVornicBranding::getString(String key)
{
	// A missing key is added with an empty text, which is why this getter cannot be const.
	return m_strings[key];
}

int CVornicBranding::getInteger(Integer key)
{
	return m_integers.try_emplace(key, 0).first->second;
}

CVornicBranding::TriStateBool CVornicBranding::getBoolean(Boolean key)
{
	return m_booleans.try_emplace(key, TriFalse).first->second;
}

std::string CVornicBranding::getFeature(Feature key)
{
	const std::map<Feature, std::string> features = m_features;
	auto found = features.find(key);
	// Unlike getString, a miss adds no entry, so asking for a feature does not make it appear in
	// getFeaturesList.
	return found != features.end() ? found->second : std::string();
}

std::string CVornicBranding::getHelp(Help key)
{
	const std::map<Help, std::string> help = m_help;
	auto found = help.find(key);
	return found != help.end() ? found->second : std::string();
}

std::map<CVornicBranding::Help, std::string> CVornicBranding::getTessaryHelp()
{
	return m_help;
}

std::map<CVornicBranding::Feature, std::string> CVornicBranding::getFeaturesList()
{
	return m_features;
}

std::set<CVornicBranding::Workbench> CVornicBranding::getWorkbenchesList()
{
	return m_workbenches;
}

std::set<CVornicBranding::Library> CVornicBranding::getLibrariesList()
{
	return m_libraries;
}

std::set<CVornicBranding::Importer> CVornicBranding::getImportersList()
{
	return m_importers;
}

std::set<CVornicBranding::Exporter> CVornicBranding::getExportersList()
{
	return m_exporters;
}

CVornicBranding::splashScreen CVornicBranding::getSplashScreen()
{
	return m_splashScreen;
}

void CVornicBranding::setSplashScreen(splashScreen splash)
{
	m_splashScreen = splash;
}

void CVornicBranding::initializeSplashScreen()
{
	const int kind = m_splashScreen.kind;
	m_splashScreen = splashScreen();
	m_splashScreen.kind = kind;
}

void CVornicBranding::setBrandingPlugins()
{
}

void CVornicBranding::SetString(String key, const std::string& value)
{
	// Empty stands for not set, so writing an empty text leaves the key open for a later writer.
	std::string& slot = m_strings[key];
	if (slot.empty())
		slot = value;
}

void CVornicBranding::SetInteger(Integer key, int value)
{
	auto it = m_integers.try_emplace(key, -1).first;
	if (it->second < 0)
		it->second = value;
}

void CVornicBranding::SetBoolean(Boolean key, TriStateBool value)
{
	// TriFalse counts as set: a flag switched off by an edition row is not switched on again by
	// the generic section.
	auto it = m_booleans.try_emplace(key, TriUnset).first;
	if (it->second == TriUnset)
		it->second = value;
}

} // namespace Vornic
