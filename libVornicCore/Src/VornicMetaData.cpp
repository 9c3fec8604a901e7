/*
 * Stores named text values, each with a type text, in categories, where one category may hold the
 * same name several times. Setting a value replaces what the name had in that category, while
 * pushing adds another beside it. Two listings derive from the store: one grouped by type, and a
 * numbered one built on top of it. Archiving saves or loads the whole store, or a flat map from
 * name to value for older versions.
 */
#include "VornicMetaData.h"

#include "VornicArchiveBase.h"

#include <cerrno>
#include <climits>
#include <cwchar>

namespace Vornic
{

namespace
{

const wchar_t kOriginalCategoryMarker[] = L"#ORIGINAL_CATEGORY:";

} // namespace

CVornicMetaData::CVornicMetaData() = default;
CVornicMetaData::CVornicMetaData(const CVornicMetaData& other) = default;
CVornicMetaData& CVornicMetaData::operator=(const CVornicMetaData& other) = default;
CVornicMetaData::~CVornicMetaData() = default;

// False as soon as a category exists, even one with no entries; HasProperties tells whether there
// is a real entry.
bool CVornicMetaData::IsEmpty() const
{
	return m_categories.empty();
}

bool CVornicMetaData::HasProperties() const
{
	for (const auto& category : m_categories)
		if (!category.second.empty())
			return true;
	return false;
}

bool CVornicMetaData::HasAttribute(const CVornicString& name) const
{
	for (const auto& category : m_categories)
		if (category.second.count(name) != 0)
			return true;
	return false;
}

bool CVornicMetaData::IsName(CVornicString name, CVornicString category) const
{
	auto found = m_categories.find(category);
	return found != m_categories.end() && found->second.count(name) != 0;
}

bool CVornicMetaData::GetValue(CVornicString& value, CVornicString name, CVornicString category) const
{
	// Without a category, the first category in key order that has the name wins.
	if (category.IsEmpty())
		return GetValueFromAll(value, name);
	std::vector<CVornicString> values;
	if (!GetPushedValue(values, name, category) || values.empty())
		return false;
	value = values.front();
	return true;
}

bool CVornicMetaData::GetValueFromAll(CVornicString& value, const CVornicString& name) const
{
	for (const auto& category : m_categories)
	{
		auto found = category.second.find(name);
		if (found != category.second.end())
		{
			value = found->second.first;
			return true;
		}
	}
	return false;
}

bool CVornicMetaData::GetPushedValue(std::vector<CVornicString>& values, CVornicString name, CVornicString category) const
{
	auto found = m_categories.find(category);
	if (found == m_categories.end())
		return false;
	auto range = found->second.equal_range(name);
	if (range.first == range.second)
		return false;
	for (auto it = range.first; it != range.second; ++it)
		values.push_back(it->second.first);
	return true;
}

void CVornicMetaData::SetValue(CVornicString value, CVornicString name, CVornicString category, CVornicString type)
{
	Entries& entries = m_categories[category];
	// Drops all values pushed under the name, so exactly one is left.
	entries.erase(name);
	entries.emplace(name, std::make_pair(value, type));
}

void CVornicMetaData::PushValue(CVornicString value, CVornicString name, CVornicString category, CVornicString type)
{
	m_categories[category].emplace(name, std::make_pair(value, type));
}

bool CVornicMetaData::RemoveValue(CVornicString name, CVornicString category)
{
	auto found = m_categories.find(category);
	if (found == m_categories.end())
		return false;
	// The category stays even when its last entry goes, so IsEmpty can still be false.
	return found->second.erase(name) != 0;
}

bool CVornicMetaData::RemovePushedValue(CVornicString value, CVornicString name, CVornicString category)
{
	auto found = m_categories.find(category);
	if (found == m_categories.end())
		return false;
	auto range = found->second.equal_range(name);
	for (auto it = range.first; it != range.second; ++it)
	{
		if (it->second.first == value)
		{
			// The erase invalidates the iterator, so the search stops here; with equal values
			// pushed twice, one stays.
			found->second.erase(it);
			return true;
		}
	}
	return false;
}

void CVornicMetaData::RemoveNameFromAll(CVornicString name)
{
	for (auto& category : m_categories)
		category.second.erase(name);
}

void CVornicMetaData::UpdateNameForAll(CVornicString oldName, CVornicString newName, CVornicString)
{
	for (auto& category : m_categories)
	{
		auto found = category.second.find(oldName);
		if (found == category.second.end())
			continue;
		// Copied first, because the erase below destroys the entry that found points to.
		const std::pair<CVornicString, CVornicString> valueAndType = found->second;
		category.second.erase(oldName);
		category.second.emplace(newName, valueAndType);
	}
}

bool CVornicMetaData::UpdateValueForAll(CVornicString value, CVornicString name, CVornicString type)
{
	bool changed = false;
	for (auto& category : m_categories)
	{
		if (category.second.erase(name) == 0)
			continue;
		category.second.emplace(name, std::make_pair(value, type));
		changed = true;
	}
	return changed;
}

void CVornicMetaData::InsertCatagory(CVornicString category)
{
	m_categories.try_emplace(category);
}

bool CVornicMetaData::RemoveCatagory(CVornicString category)
{
	return m_categories.erase(category) != 0;
}

void CVornicMetaData::clear()
{
	m_categories.clear();
}

void CVornicMetaData::ListNamedValues(std::map<CVornicString, std::vector<std::pair<CVornicString, CVornicString>>>& out,
	bool useOriginalCategory) const
{
	for (const auto& category : m_categories)
	{
		CVornicString key = category.first;
		if (useOriginalCategory)
		{
			MetaDataType type;
			CVornicString original;
			if (GetMetaDataTypeAndCategory(category.first, type, original))
				key = original;
		}
		// The category's own entry starts empty; with original categories several categories may
		// add to one key.
		out[category.first].clear();
		// Grouped by type text, then in name order (equal names in the order added).
		std::map<CVornicString, std::vector<std::pair<CVornicString, CVornicString>>> byType;
		for (const auto& entry : category.second)
			byType[entry.second.second].emplace_back(entry.first, entry.second.first);
		for (const auto& group : byType)
			for (const auto& pair : group.second)
				out[key].push_back(pair);
	}
}

void CVornicMetaData::ComputeNumberedValues(std::map<CVornicString, CVornicString>& out) const
{
	if (m_categories.empty())
		return;
	// Pads to two digits, 9 to [09] and 10 to [10], so the keys sort in numeric order up to 99.
	auto number = [](int n) {
		CVornicString key(L"[");
		if (n <= 9)
			key += L"0";
		return key + CVornicString(n) + L"] ";
	};
	// A sole unnamed category gets no heading line, and its entries start at [01].
	const bool onlyUnnamed = m_categories.size() == 1 && m_categories.begin()->first.IsEmpty();
	int n = 0;
	for (const auto& category : m_categories)
	{
		std::map<CVornicString, std::vector<std::pair<CVornicString, CVornicString>>> listing;
		CVornicMetaData single;
		single.m_categories[category.first] = category.second;
		single.ListNamedValues(listing, false);
		// Headings and entries share one counter: a category Walls with Height = 3 gives the key
		// "[01] + Walls" with an empty value, then "[02] Height" with 3.
		if (!onlyUnnamed)
		{
			++n;
			out[number(n) + L"+ " + category.first] = CVornicString();
		}
		for (const auto& pair : listing[category.first])
		{
			++n;
			out[number(n) + pair.first] = pair.second;
		}
	}
}

bool CVornicMetaData::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	// Versions below 10214 carry no metadata, so nothing is read or written and the call still
	// succeeds.
	if (archive.Version() < 10214 || !archive.OnBegin())
		return true;
	if (archive.Version() >= 10218)
	{
		if (archive.IsReaderArchive())
			m_categories.clear();
		return archive.ReadWrite(m_categories);
	}

	// Older files: one map from name to value, the entries without category.
	std::map<CVornicString, CVornicString> flat;
	if (!archive.IsReaderArchive())
	{
		std::map<CVornicString, std::vector<std::pair<CVornicString, CVornicString>>> listing;
		ListNamedValues(listing, false);
		auto unnamed = listing.find(CVornicString());
		// The flat map holds one value per name, so of several values the last one listed is kept;
		// types are not stored.
		if (unnamed != listing.end())
			for (const auto& pair : unnamed->second)
				flat[pair.first] = pair.second;
		return archive.ReadWrite(flat);
	}
	const bool ok = archive.ReadWrite(flat);
	// Loaded values go into the unnamed category, and just when the object has no categories yet,
	// so existing data wins.
	if (ok && !flat.empty() && m_categories.empty())
		for (const auto& pair : flat)
			SetValue(pair.second, pair.first, CVornicString(), CVornicString());
	return ok;
}

// Splits text such as "3#ORIGINAL_CATEGORY:Walls": the marker is at 1, the number before it is 3,
// and the category starts at 1 + 19 = 20, past the marker's 19 characters. On failure both outputs
// keep their values.
bool GetMetaDataTypeAndCategory(CVornicString text, MetaDataType& type, CVornicString& category)
{
	const int marker = text.Find(CVornicString(kOriginalCategoryMarker));
	if (marker < 0)
		return false;
	const std::wstring before = text.SubString(0, marker).toStdWString();
	// wcstol sets errno on overflow but does not reset it on success, so an old value must be
	// cleared first.
	errno = 0;
	wchar_t* end = nullptr;
	const long value = std::wcstol(before.c_str(), &end, 10);
	// Without digits, end stays at the start of the text; the int limits matter where long is
	// wider than int.
	if (end == before.c_str() || errno == ERANGE || value < INT_MIN || value > INT_MAX)
		return false;
	type = static_cast<MetaDataType>(value);
	category = text.SubString(marker + 19, -1);
	return true;
}

} // namespace Vornic
