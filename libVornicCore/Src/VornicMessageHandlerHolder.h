#pragma once

#include "VornicString.h"

#include <typeinfo>

namespace Vornic
{

class CVornicMessage;

// Binding of one object to the message bus; owned by the message manager.
class CVornicMessageHandlerHolder
{
public:
	virtual void PassMessage(CVornicMessage& message) = 0;
	virtual ~CVornicMessageHandlerHolder();

	CVornicString HandlerName() const { return m_name; }

protected:
	CVornicString m_name;
};

// Calls the bound object's OnMessage; the name is the run-time type name of the object.
template <typename T>
class CVornicDefinedMessageHandlerHolder : public CVornicMessageHandlerHolder
{
public:
	explicit CVornicDefinedMessageHandlerHolder(T* object)
		: m_object(object)
	{
		if (object == nullptr)
			throw std::bad_typeid();
		m_name = CVornicString(typeid(*object).name());
	}

	void PassMessage(CVornicMessage& message) override
	{
		if (m_object != nullptr)
			m_object->OnMessage(message);
	}

private:
	T* m_object;
};

} // namespace Vornic
