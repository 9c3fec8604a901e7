/*
 * Keeps one process-wide pointer to the installed converter; it starts null, and installing
 * another simply replaces it.
 */
#include "VornicUtf8Evaluater.h"

namespace Vornic
{

CVornicUtf8Evaluater* CVornicUtf8Evaluater::pInstance = nullptr;

CVornicUtf8Evaluater::CVornicUtf8Evaluater() = default;

CVornicUtf8Evaluater* CVornicUtf8Evaluater::getInstance()
{
	return pInstance;
}

void CVornicUtf8Evaluater::SetInstance(CVornicUtf8Evaluater* evaluator)
{
	pInstance = evaluator;
}

} // namespace Vornic
