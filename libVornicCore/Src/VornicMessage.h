#pragma once

#include "VornicString.h"
#include "VornicVariantDictionary.h"

namespace Vornic
{

// A message of the bus: a type name ("eMessageType_<NAME>"), its numeric ID and named values.
class CVornicMessage : public CVornicVariantDictionary
{
public:
	static const int NULL_ID;

	// Takes the ID registered for the name, or NULL_ID when nobody registered for it yet.
	CVornicMessage(CVornicString const& name);
	CVornicMessage(const CVornicMessage& other);
	CVornicMessage& operator=(const CVornicMessage& other);
	~CVornicMessage();

	CVornicString MessageName() const;
	int MessageID() const;
	void SetID(int id);

private:
	CVornicString m_name;
	int m_id;
};

} // namespace Vornic
