#include "VornicVRShowroomSignalsContainer.h"

CVornicVRShowroomSignalsContainer* CVornicVRShowroomSignalsContainer::m_instance = nullptr;

CVornicVRShowroomSignalsContainer* CVornicVRShowroomSignalsContainer::GetInstance(QObject* parent)
{
	if (!m_instance)
		m_instance = new CVornicVRShowroomSignalsContainer(parent);
	return m_instance;
}

CVornicVRShowroomSignalsContainer::CVornicVRShowroomSignalsContainer(QObject* parent) : QObject(parent)
{
}

CVornicVRShowroomSignalsContainer::~CVornicVRShowroomSignalsContainer() = default;
