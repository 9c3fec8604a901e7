#pragma once

#include "VornicPtr.h"
#include "VornicString.h"
#include "VornicVariant.h"

#include <map>
#include <vector>

namespace Vornic
{

class CVornicObject;
class CVornicSceneNode;

// Named, typed values. A value of one kind never replaces a value of another kind under the same
// name, and a getter succeeds only for exactly the stored kind.
class CVornicVariantDictionary
{
public:
	CVornicVariantDictionary();
	CVornicVariantDictionary(const CVornicVariantDictionary& other);
	CVornicVariantDictionary& operator=(const CVornicVariantDictionary& other);
	~CVornicVariantDictionary();

	bool SetNamedValue(CVornicString name, char const* value);
	bool SetNamedValue(CVornicString name, char* value);
	bool SetNamedValue(CVornicString name, wchar_t* value);
	bool SetNamedValue(CVornicString name, wchar_t const* value);
	bool SetNamedValue(CVornicString name, int value);
	bool SetNamedValue(CVornicString name, double value);
	bool SetNamedValue(CVornicString name, bool value);
	bool SetNamedValue(CVornicString name, CVornicString value);

	template <typename T>
	bool PerformSetNamedValue(CVornicString name, T& value)
	{
		if (name.IsEmpty())
			return false;
		auto found = m_values.find(name);
		if (found != m_values.end())
		{
			CVornicVariant* existing = found->second;
			if (existing == nullptr || dynamic_cast<CVornicDefinedVariant<T>*>(existing) == nullptr)
				return false;
		}
		CVornicPtr<CVornicVariant> created(new CVornicDefinedVariant<T>(value));
		m_values[name] = created;
		return true;
	}

	template <typename T>
	bool GetNamedValue(CVornicString name, T& out)
	{
		if (name.IsEmpty())
			return false;
		auto found = m_values.find(name);
		if (found == m_values.end())
			return false;
		CVornicVariant* variant = found->second;
		auto* defined = variant != nullptr ? dynamic_cast<CVornicDefinedVariant<T>*>(variant) : nullptr;
		if (defined == nullptr)
			return false;
		out = defined->Value();
		return true;
	}

	// The ordered map itself; its layout is shared with clients compiled against this header.
	std::map<CVornicString, CVornicPtr<CVornicVariant>> m_values;
};

// A dictionary that passes one value, under the name "theValue".
class CVornicVariantValue : public CVornicVariantDictionary
{
public:
	template <typename T>
	bool Get(T& out)
	{
		return GetNamedValue<T>(CVornicString(L"theValue"), out);
	}
};

} // namespace Vornic
