/*
 * Funnels the typed setters into PerformSetNamedValue, which files a new variant under the name,
 * and compiles the template instances listed at the end. Narrow and wide text both become
 * CVornicString first, so they count as one kind and can replace each other. The int, double and
 * bool setters keep three separate kinds.
 */
#include "VornicVariantDictionary.h"

#include "VornicAction.h"
#include "VornicColor.h"
#include "VornicObject.h"
#include "VornicTexture.h"

namespace Vornic
{

CVornicVariantDictionary::CVornicVariantDictionary() = default;
CVornicVariantDictionary::CVornicVariantDictionary(const CVornicVariantDictionary& other) = default;
CVornicVariantDictionary& CVornicVariantDictionary::operator=(const CVornicVariantDictionary& other) = default;
CVornicVariantDictionary::~CVornicVariantDictionary() = default;

bool CVornicVariantDictionary::SetNamedValue(CVornicString name, char const* value)
{
	// A named local is needed because PerformSetNamedValue takes a non-const reference, which a
	// temporary cannot bind to.
	CVornicString text(value);
	return PerformSetNamedValue<CVornicString>(name, text);
}

bool CVornicVariantDictionary::SetNamedValue(CVornicString name, char* value)
{
	// The cast selects the const overload; without it the call would choose this same function and
	// recurse without end.
	return SetNamedValue(name, static_cast<char const*>(value));
}

bool CVornicVariantDictionary::SetNamedValue(CVornicString name, wchar_t* value)
{
	return SetNamedValue(name, static_cast<wchar_t const*>(value));
}

bool CVornicVariantDictionary::SetNamedValue(CVornicString name, wchar_t const* value)
{
	CVornicString text(value);
	return PerformSetNamedValue<CVornicString>(name, text);
}

bool CVornicVariantDictionary::SetNamedValue(CVornicString name, int value)
{
	return PerformSetNamedValue<int>(name, value);
}

// After 1 was stored as an int, storing 2.0 under the same name returns false and the int stays.
bool CVornicVariantDictionary::SetNamedValue(CVornicString name, double value)
{
	return PerformSetNamedValue<double>(name, value);
}

bool CVornicVariantDictionary::SetNamedValue(CVornicString name, bool value)
{
	return PerformSetNamedValue<bool>(name, value);
}

bool CVornicVariantDictionary::SetNamedValue(CVornicString name, CVornicString value)
{
	return PerformSetNamedValue<CVornicString>(name, value);
}

// Instances compiled into the library.
template bool CVornicVariantDictionary::PerformSetNamedValue<CVornicString>(CVornicString, CVornicString&);
template bool CVornicVariantDictionary::PerformSetNamedValue<int>(CVornicString, int&);
template bool CVornicVariantDictionary::PerformSetNamedValue<double>(CVornicString, double&);
template bool CVornicVariantDictionary::PerformSetNamedValue<bool>(CVornicString, bool&);
// The stored value is the bare pointer, so the dictionary does not keep the object alive.
// CVornicObject* and CVornicSceneNode* are different kinds, however their classes are related.
template bool CVornicVariantDictionary::PerformSetNamedValue<CVornicObject*>(CVornicString, CVornicObject*&);
template bool CVornicVariantDictionary::PerformSetNamedValue<CVornicSceneNode*>(CVornicString, CVornicSceneNode*&);
template bool CVornicVariantDictionary::PerformSetNamedValue<std::vector<CVornicSceneNode*>>(CVornicString, std::vector<CVornicSceneNode*>&);
template bool CVornicVariantDictionary::PerformSetNamedValue<CVornicPtr<CVornicBasicAction>>(CVornicString, CVornicPtr<CVornicBasicAction>&);
template bool CVornicVariantDictionary::GetNamedValue<CVornicTexture>(CVornicString, CVornicTexture&);
template bool CVornicVariantDictionary::GetNamedValue<double>(CVornicString, double&);
template bool CVornicVariantDictionary::GetNamedValue<CVornicColor>(CVornicString, CVornicColor&);
template bool CVornicVariantDictionary::GetNamedValue<bool>(CVornicString, bool&);
// These read the name "theValue", so the value must have been set under that name and with the
// same type.
template bool CVornicVariantValue::Get<CVornicTexture>(CVornicTexture&);
template bool CVornicVariantValue::Get<double>(double&);
template bool CVornicVariantValue::Get<CVornicColor>(CVornicColor&);
template bool CVornicVariantValue::Get<bool>(bool&);

} // namespace Vornic
