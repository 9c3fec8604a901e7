#include "VornicDesignerDocument.h"

#include "VornicArchiveBase.h"

#include <algorithm>

namespace Vornic
{

double CVornicDesignerDocument::screenDPI = 72.0;

CVornicDesignerDocument::CVornicDesignerDocument() = default;
CVornicDesignerDocument::CVornicDesignerDocument(const CVornicDesignerDocument& other) = default;
CVornicDesignerDocument::~CVornicDesignerDocument() = default;

double CVornicDesignerDocument::ScreenDPI()
{
	return screenDPI;
}

void CVornicDesignerDocument::SetScreenDPI(double dpi)
{
	screenDPI = dpi;
}

void CVornicDesignerDocument::SetLinearGradient(int x0, int y0, int x1, int y1, const CVornicColorStops& stops)
{
	m_x0 = x0;
	m_y0 = y0;
	m_x1 = x1;
	m_y1 = y1;
	if (&stops != &m_stops)
		m_stops = stops;
}

void CVornicDesignerDocument::AddComponent(CVornicPtr<CVornicDesignerComponent> component)
{
	if (component)
		m_components.push_back(component);
}

void CVornicDesignerDocument::SetComponentVector(const std::vector<CVornicPtr<CVornicDesignerComponent>>& components)
{
	// The given list may hold the only other references; take them before releasing ours.
	std::vector<CVornicPtr<CVornicDesignerComponent>> kept;
	for (const CVornicPtr<CVornicDesignerComponent>& component : components)
		if (component)
			kept.push_back(component);
	m_components = std::move(kept);
}

bool CVornicDesignerDocument::RemoveComponent(CVornicDesignerComponent* component)
{
	const auto found = std::find_if(m_components.begin(), m_components.end(),
		[component](const CVornicPtr<CVornicDesignerComponent>& held) { return held.get() == component; });
	if (found == m_components.end())
		return false;
	m_components.erase(found);
	return true;
}

std::vector<CVornicPtr<CVornicDesignerComponent>> CVornicDesignerDocument::Query(int type) const
{
	std::vector<CVornicPtr<CVornicDesignerComponent>> found;
	for (const CVornicPtr<CVornicDesignerComponent>& component : m_components)
		if (component && component->GetType() == type)
			found.push_back(component);
	return found;
}

std::vector<CVornicDesignerText*> CVornicDesignerDocument::TextComponents() const
{
	std::vector<CVornicPtr<CVornicDesignerComponent>> ordered = Query(CVornicDesignerComponent::eComponentType_TEXT);
	const auto labels = Query(CVornicDesignerComponent::eComponentType_LABEL);
	const auto links = Query(CVornicDesignerComponent::eComponentType_LINK);
	for (size_t i = 0; i < std::max(labels.size(), links.size()); ++i)
	{
		if (i < labels.size())
			ordered.push_back(labels[i]);
		if (i < links.size())
			ordered.push_back(links[i]);
	}
	std::vector<CVornicDesignerText*> texts;
	for (const CVornicPtr<CVornicDesignerComponent>& component : ordered)
		if (auto* text = dynamic_cast<CVornicDesignerText*>(component.get()))
			texts.push_back(text);
	return texts;
}

std::vector<CVornicFont> CVornicDesignerDocument::ListAllFonts() const
{
	std::vector<CVornicFont> fonts;
	for (CVornicDesignerText* text : TextComponents())
		for (const CVornicTextContainer& container : text->GetTextContainer())
			for (const CVornicTextWithFormat& run : container.m_runs)
				fonts.push_back(run.m_font);
	return fonts;
}

std::map<CVornicString, CVornicString>& CVornicDesignerDocument::GetFontsAndAllStringsUsingIt()
{
	m_fontsAndStrings.clear();
	for (CVornicDesignerText* text : TextComponents())
		for (const CVornicTextContainer& container : text->GetTextContainer())
			for (const CVornicTextWithFormat& run : container.m_runs)
			{
				const CVornicString key = run.m_font.FontName();
				auto found = m_fontsAndStrings.find(key);
				if (found == m_fontsAndStrings.end())
					m_fontsAndStrings.emplace(key, run.m_text);
				else
					found->second = found->second + run.m_text;
			}
	return m_fontsAndStrings;
}

void CVornicDesignerDocument::setFormTextBoxNamesDictionary(std::map<CVornicString, CVornicString>& names)
{
	if (&names != &m_formTextBoxNames)
		m_formTextBoxNames = names;
}

bool CVornicDesignerDocument::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	if (archive.Version() < 10234 || !archive.OnBegin())
		return true;
	if (!archive.ReadWrite(m_designDPI))
		return false;
	if (archive.IsReaderArchive())
	{
		std::vector<CVornicPtr<CVornicDesignerComponent>> read;
		if (!archive.PerformReadWrite(read))
			return false;
		SetComponentVector(read);
	}
	else if (!archive.PerformReadWrite(m_components))
		return false;
	if (!archive.ReadWrite(m_width) || !archive.ReadWrite(m_height) || !archive.ReadWrite(m_x0) ||
		!archive.ReadWrite(m_y0) || !archive.ReadWrite(m_x1) || !archive.ReadWrite(m_y1) ||
		!archive.ReadWrite(m_gradientMode) || !archive.ReadWrite(m_background))
		return false;
	if (archive.IsReaderArchive())
	{
		CVornicColorStops stops;
		if (!archive.PerformReadWrite(stops))
			return false;
		m_stops = std::move(stops);
	}
	else if (!archive.PerformReadWrite(m_stops))
		return false;
	return archive.ReadWrite(m_fontsAndStrings);
}

} // namespace Vornic
