#pragma once

#include "VornicReferenced.h"

namespace Vornic
{

// Base of all variant values: a counted object, never archived.
class CVornicVariant : public CVornicReferenced
{
public:
	CVornicVariant();
	~CVornicVariant() override;
};

// A variant holding one copy of a T value, fixed at creation.
template <typename T>
class CVornicDefinedVariant : public CVornicVariant
{
public:
	explicit CVornicDefinedVariant(const T& value)
		: m_value(value)
	{
	}

	const T& Value() const { return m_value; }

private:
	T m_value;
};

} // namespace Vornic
