#include "VornicDictionary.h"

#include "VornicValueParsing.h"

namespace Vornic
{

namespace
{

// Reads up to three comma-separated numbers into the components; stops at the first failure.
void ReadTriple(CVornicString value, double* components[3], bool& ok)
{
	ok = false;
	int comma = value.Find(L',');
	if (comma < 0)
		return;
	CVornicString part = value.SubString(0, comma);
	*components[0] = ToDouble(part, &ok);
	if (!ok)
		return;
	CVornicString rest = value.SubString(comma + 1, -1);
	comma = rest.Find(L',');
	if (comma < 0)
	{
		ok = false;
		return;
	}
	*components[1] = ToDouble(rest.SubString(0, comma), &ok);
	if (!ok)
		return;
	*components[2] = ToDouble(rest.SubString(comma + 1, -1), &ok);
}

} // namespace

CVornicDictionary::CVornicDictionary(CVornicString key, CVornicString value)
	: m_key(key)
	, m_value(value)
{
}

void CVornicDictionary::SetKey(CVornicString key) { m_key = key; }
void CVornicDictionary::SetValue(CVornicString value) { m_value = value; }
CVornicString CVornicDictionary::Key() const { return m_key; }
CVornicString CVornicDictionary::Value() const { return m_value; }

int CVornicDictionary::ValueAsInteger(bool* ok) const
{
	return static_cast<int>(ToLong(m_value, ok));
}

double CVornicDictionary::ValueAsDouble(bool* ok) const
{
	return ToDouble(m_value, ok);
}

bool CVornicDictionary::ValueAsBoolean(bool* ok) const
{
	bool local = false;
	bool& flag = ok != nullptr ? *ok : local;
	CVornicString lowered(m_value);
	lowered.ToLower();
	if (lowered == L"false" || lowered == L"0")
	{
		flag = true;
		return false;
	}
	if (lowered == L"true" || lowered == L"1")
	{
		flag = true;
		return true;
	}
	flag = false;
	return false;
}

CVornicColor CVornicDictionary::ValueAsColor(bool* ok) const
{
	double r = 0.0, g = 0.0, b = 0.0;
	double* components[3] = {&r, &g, &b};
	bool local = false;
	ReadTriple(m_value, components, ok != nullptr ? *ok : local);
	CVornicColor color;
	color.SetR(r);
	color.SetG(g);
	color.SetB(b);
	return color;
}

CVornic3DVertex CVornicDictionary::ValueAsVertex(bool* ok) const
{
	double x = 0.0, y = 0.0, z = 0.0;
	double* components[3] = {&x, &y, &z};
	bool local = false;
	ReadTriple(m_value, components, ok != nullptr ? *ok : local);
	return CVornic3DVertex(x, y, z);
}

std::vector<CVornicDictionary> CVornicDictionary::ValueAsDictionaries() const
{
	std::vector<CVornicDictionary> list;
	CVornicString rest(m_value);
	for (int feed = rest.Find(L'\n'); feed >= 0; feed = rest.Find(L'\n'))
	{
		CVornicString line = rest.SubString(0, feed);
		rest = rest.SubString(feed + 1, -1);
		const int colon = line.Find(L':');
		if (colon < 0)
			continue;
		CVornicString key = line.SubString(0, colon);
		CVornicString value = line.SubString(colon + 1, -1);
		key.Trim();
		value.Trim();
		if (key.IsEmpty())
			continue;
		if (value.Length() >= 2 && value.FirstCh() == L'"' && value.LastCh() == L'"')
			value = value.SubString(1, static_cast<int>(value.Length()) - 2);
		list.emplace_back(key, value);
	}
	return list;
}

bool CVornicDictionary::operator<(const CVornicDictionary& other) const
{
	if (m_key != other.m_key)
		return m_key < other.m_key;
	return m_value < other.m_value;
}

bool CVornicDictionary::operator==(const CVornicDictionary& other) const
{
	return m_key == other.m_key && m_value == other.m_value;
}

bool CVornicDictionary::operator!=(const CVornicDictionary& other) const
{
	return !(*this == other);
}

} // namespace Vornic
