#include "AI/VornicApiKeyManager.h"

AVornicApiKeyManager::AVornicApiKeyManager()
{
	bReplicates = true;
}
