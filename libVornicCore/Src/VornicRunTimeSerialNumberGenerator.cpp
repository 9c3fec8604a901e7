#include "VornicRunTimeSerialNumberGenerator.h"

#include "VornicEntity.h"

namespace Vornic
{

CVornicRunTimeSerialNumberGenerator* CVornicRunTimeSerialNumberGenerator::pInstance = nullptr;

CVornicRunTimeSerialNumberGenerator* CVornicRunTimeSerialNumberGenerator::getInstance()
{
	static std::once_flag created;
	std::call_once(created, [] { pInstance = new CVornicRunTimeSerialNumberGenerator(); });
	return pInstance;
}

int CVornicRunTimeSerialNumberGenerator::SerialNumber(CVornicID id)
{
	static int lastSerialNumberUnused = 1;
	if (id.IsDefault())
		return 0;
	// The recorded copy caches no entity: an entity resets the IDs registered with it when it is
	// destroyed, which would change a key of the map in place.
	id.SetEntityPtr(nullptr);

	std::lock_guard<std::mutex> guard(m_lock);
	auto found = m_numbers.find(id);
	if (found != m_numbers.end())
		return found->second;
	const int number = lastSerialNumberUnused++;
	m_numbers.emplace(id, number);
	m_holders.emplace(number, id);
	return number;
}

int CVornicRunTimeSerialNumberGenerator::SerialNumber(CVornicEntity* entity)
{
	if (entity == nullptr)
		return 0;
	return SerialNumber(entity->ID());
}

CVornicID CVornicRunTimeSerialNumberGenerator::SerialNumberHolder(int number)
{
	std::lock_guard<std::mutex> guard(m_lock);
	auto found = m_holders.find(number);
	if (found == m_holders.end())
		return CVornicID();
	return found->second;
}

} // namespace Vornic
