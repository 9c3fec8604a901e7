#pragma once

#include "VornicReferenced.h"

namespace Vornic
{

class CVornicGeneralEntity;

// The counted stand-in through which a general entity is reached; it outlives the entity and
// then answers null.
class CVornicGeneralEntityProxy : public CVornicReferenced
{
public:
	explicit CVornicGeneralEntityProxy(CVornicGeneralEntity* entity);
	~CVornicGeneralEntityProxy() override;

	CVornicGeneralEntity* Entity() const;
	void Detach();

private:
	CVornicGeneralEntity* m_entity;
};

} // namespace Vornic
