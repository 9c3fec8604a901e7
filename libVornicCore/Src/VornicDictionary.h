#pragma once

#include "Vornic3DVertex.h"
#include "VornicColor.h"
#include "VornicString.h"

#include <vector>

namespace Vornic
{

// One key and value pair of texts with typed readings of the value.
class CVornicDictionary
{
public:
	CVornicDictionary(CVornicString key, CVornicString value);

	void SetKey(CVornicString key);
	void SetValue(CVornicString value);
	CVornicString Key() const;
	CVornicString Value() const;

	int ValueAsInteger(bool* ok) const;
	double ValueAsDouble(bool* ok) const;
	bool ValueAsBoolean(bool* ok) const;
	CVornicColor ValueAsColor(bool* ok) const;
	// Three comma-separated numbers.
	CVornic3DVertex ValueAsVertex(bool* ok) const;
	// "name: value" lines, each ended by a line feed.
	std::vector<CVornicDictionary> ValueAsDictionaries() const;

	bool operator<(const CVornicDictionary& other) const;
	bool operator==(const CVornicDictionary& other) const;
	bool operator!=(const CVornicDictionary& other) const;

private:
	CVornicString m_key;
	CVornicString m_value;
};

} // namespace Vornic
