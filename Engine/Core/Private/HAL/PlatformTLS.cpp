#include "HAL/PlatformTLS.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

uint32 FPlatformTLS::GetCurrentThreadId()
{
	thread_local const uint32 CachedId = static_cast<uint32>(::syscall(SYS_gettid));
	return CachedId;
}

uint32 FPlatformTLS::AllocTlsSlot()
{
	pthread_key_t Key;
	if (pthread_key_create(&Key, nullptr) != 0)
	{
		return 0xFFFFFFFFu;
	}
	return static_cast<uint32>(Key);
}

void FPlatformTLS::SetTlsValue(uint32 SlotIndex, void* Value)
{
	pthread_setspecific(static_cast<pthread_key_t>(SlotIndex), Value);
}

void* FPlatformTLS::GetTlsValue(uint32 SlotIndex)
{
	return pthread_getspecific(static_cast<pthread_key_t>(SlotIndex));
}

void FPlatformTLS::FreeTlsSlot(uint32 SlotIndex)
{
	pthread_key_delete(static_cast<pthread_key_t>(SlotIndex));
}
