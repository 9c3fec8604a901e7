#pragma once

#include "VornicReferenced.h"

namespace Vornic
{

// Common polymorphic base of the objects that variants may point to, and of every entity.
class CVornicObject : public CVornicReferenced
{
public:
	CVornicObject();
	~CVornicObject() override;
};

} // namespace Vornic
