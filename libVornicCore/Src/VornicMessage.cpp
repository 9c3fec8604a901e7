/*
 * Defines the bus message: one built from a name asks the message manager for its ID at that
 * moment.
 */
#include "VornicMessage.h"

#include "VornicMessageManager.h"

namespace Vornic
{

const int CVornicMessage::NULL_ID = 0;

CVornicMessage::CVornicMessage(CVornicString const& name)
	: m_name(name)
	, m_id(CVornicMessageManager::Instance()->GetMessageIDFor(name))
{
}

CVornicMessage::CVornicMessage(const CVornicMessage& other) = default;

CVornicMessage& CVornicMessage::operator=(const CVornicMessage& other) = default;

CVornicMessage::~CVornicMessage() = default;

CVornicString CVornicMessage::MessageName() const
{
	return m_name;
}

int CVornicMessage::MessageID() const
{
	return m_id;
}

// Lets the manager fill in the ID when the name was registered after the message was built.
void CVornicMessage::SetID(int id)
{
	m_id = id;
}

} // namespace Vornic
