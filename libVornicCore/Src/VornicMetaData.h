/*
 * Declares an archivable store of text entries on two levels: a category name leads to a multimap,
 * in which an entry name leads to a (value, type) pair. Calls that take a category address one
 * group, while those with FromAll or ForAll in their name take none. A type is plain text in the
 * entries, and GetMetaDataTypeAndCategory turns a marked type text into a number and a category.
 */
#pragma once

#include "VornicArchivable.h"
#include "VornicString.h"

#include <map>
#include <utility>
#include <vector>

namespace Vornic
{

enum MetaDataType : int
{
	// The fixed int base lets a number that has no enumerator be converted to this type and kept
	// without undefined behaviour.
	eMetaDataType_Unknown = 0,
};

// Named (value, type) entries grouped in categories; several entries may share a name.
class CVornicMetaData : public CVornicArchivable
{
public:
	using Entries = std::multimap<CVornicString, std::pair<CVornicString, CVornicString>>;
	using Categories = std::map<CVornicString, Entries>;

	CVornicMetaData();
	CVornicMetaData(const CVornicMetaData& other);
	CVornicMetaData& operator=(const CVornicMetaData& other);
	~CVornicMetaData() override;

	bool IsEmpty() const;
	bool HasProperties() const;
	bool HasAttribute(const CVornicString& name) const;
	bool IsName(CVornicString name, CVornicString category) const;
	bool GetValue(CVornicString& value, CVornicString name, CVornicString category) const;
	bool GetValueFromAll(CVornicString& value, const CVornicString& name) const;
	bool GetPushedValue(std::vector<CVornicString>& values, CVornicString name, CVornicString category) const;

	void SetValue(CVornicString value, CVornicString name, CVornicString category, CVornicString type);
	void PushValue(CVornicString value, CVornicString name, CVornicString category, CVornicString type);
	bool RemoveValue(CVornicString name, CVornicString category);
	bool RemovePushedValue(CVornicString value, CVornicString name, CVornicString category);
	void RemoveNameFromAll(CVornicString name);
	void UpdateNameForAll(CVornicString oldName, CVornicString newName, CVornicString unused);
	bool UpdateValueForAll(CVornicString value, CVornicString name, CVornicString type);
	void InsertCatagory(CVornicString category);
	bool RemoveCatagory(CVornicString category);
	void clear();

	void ListNamedValues(std::map<CVornicString, std::vector<std::pair<CVornicString, CVornicString>>>& out,
		bool useOriginalCategory) const;
	void ComputeNumberedValues(std::map<CVornicString, CVornicString>& out) const;

	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;

private:
	// Category names are unique, but a category may be present with no entries. Equal names inside
	// one keep their insertion order, which std::multimap guarantees for inserts without a hint.
	Categories m_categories;
};

// Reads a type text of the form "<number>#ORIGINAL_CATEGORY:<category>"; false (nothing set) when the
// marker is absent or the number does not parse.
bool GetMetaDataTypeAndCategory(CVornicString text, MetaDataType& type, CVornicString& category);

} // namespace Vornic
