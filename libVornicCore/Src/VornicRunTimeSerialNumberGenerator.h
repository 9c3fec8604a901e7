#pragma once

#include "VornicID.h"

#include <map>
#include <mutex>

namespace Vornic
{

class CVornicEntity;

// Hands out small numbers (from 1 on) for IDs during one run of the process; equal IDs get the
// same number. The recorded IDs keep no entity, so destroying an entity never changes them.
class CVornicRunTimeSerialNumberGenerator
{
public:
	// The process-wide generator, created on the first call.
	static CVornicRunTimeSerialNumberGenerator* getInstance();

	// 0 for the default ID; the number of an equal ID when it has one; otherwise the next number.
	int SerialNumber(CVornicID id);
	// 0 for null; otherwise the number of the entity's ID.
	int SerialNumber(CVornicEntity* entity);
	// A copy of the ID that received the number, or the default ID.
	CVornicID SerialNumberHolder(int number);

private:
	CVornicRunTimeSerialNumberGenerator() = default;

	static CVornicRunTimeSerialNumberGenerator* pInstance;

	std::mutex m_lock;
	std::map<CVornicID, int> m_numbers;
	std::map<int, CVornicID> m_holders;
};

} // namespace Vornic
