#include "System/VornicSceneAllowance.h"

#include "Engine/World.h"
#include "Misc/LimitSetting.h"

namespace VornicSceneLimits
{
	const TLimitSetting<int32> MaxSockets(TEXT("VornicScripts"), TEXT("MaxSceneSockets"), 8, 1, 1024);
	const TLimitSetting<int64> SocketWaitingBytes(TEXT("VornicScripts"), TEXT("SceneSocketWaitingBytes"), 64ll * 1024 * 1024, 1024);
	const TLimitSetting<int64> SocketMaxMessageBytes(TEXT("VornicScripts"), TEXT("SceneSocketMaxMessageBytes"), 4ll * 1024 * 1024, 1);
	const TLimitSetting<int32> MaxRequests(TEXT("VornicScripts"), TEXT("MaxSceneRequests"), 16, 1);
	const TLimitSetting<int64> AnswerBytes(TEXT("VornicScripts"), TEXT("SceneAnswerBytes"), 96ll * 1024 * 1024, 1);
}

FVornicAnswerHold::FVornicAnswerHold(TSharedRef<FVornicSceneAllowance, ESPMode::ThreadSafe> InAllowance, int64 InMaxHeldBytes)
	: Allowance(MoveTemp(InAllowance)), MaxHeldBytes(InMaxHeldBytes)
{
}

FVornicAnswerHold::~FVornicAnswerHold()
{
	Allowance->HeldBytes.fetch_sub(Bytes.load());
}

bool FVornicAnswerHold::Charge(int64 InBytes)
{
	if (InBytes <= 0)
	{
		return true;
	}
	const int64 Max = MaxHeldBytes;
	int64 Held = Allowance->HeldBytes.load();
	do
	{
		if (InBytes > Max - Held)
		{
			return false;
		}
	} while (!Allowance->HeldBytes.compare_exchange_weak(Held, Held + InBytes));
	Bytes.fetch_add(InBytes);
	return true;
}

void FVornicAnswerHold::Release(int64 InBytes)
{
	int64 Mine = Bytes.load();
	int64 Given = 0;
	do
	{
		Given = FMath::Clamp<int64>(InBytes, 0, Mine);
	} while (!Bytes.compare_exchange_weak(Mine, Mine - Given));
	Allowance->HeldBytes.fetch_sub(Given);
}

FVornicRequestSlot::FVornicRequestSlot(TSharedRef<FVornicSceneAllowance, ESPMode::ThreadSafe> InAllowance) : Allowance(MoveTemp(InAllowance))
{
}

void FVornicRequestSlot::Finish()
{
	if (!bFinished.exchange(true))
	{
		Allowance->RequestsInFlight.fetch_sub(1);
	}
}

TSharedRef<FVornicSceneAllowance, ESPMode::ThreadSafe> FVornicSceneAllowance::For(const UObject* WorldContext)
{
	const UWorld* World = WorldContext ? WorldContext->GetWorld() : nullptr;
	if (const UVornicSceneAllowanceSubsystem* Subsystem = World ? World->GetSubsystem<UVornicSceneAllowanceSubsystem>() : nullptr)
	{
		return Subsystem->GetAllowance();
	}
	static const TSharedRef<FVornicSceneAllowance, ESPMode::ThreadSafe> Process = MakeShared<FVornicSceneAllowance, ESPMode::ThreadSafe>();
	return Process;
}

int32 FVornicSceneAllowance::GetMaxSockets()
{
	return VornicSceneLimits::MaxSockets.Get();
}

int64 FVornicSceneAllowance::GetSocketWaitingShare()
{
	return FMath::Max<int64>(VornicSceneLimits::SocketWaitingBytes.Get() / GetMaxSockets(), 1);
}

uint64 FVornicSceneAllowance::GetSocketMaxMessageBytes()
{
	return uint64(VornicSceneLimits::SocketMaxMessageBytes.Get());
}

int32 FVornicSceneAllowance::GetMaxRequests()
{
	return VornicSceneLimits::MaxRequests.Get();
}

int64 FVornicSceneAllowance::GetMaxHeldBytes()
{
	return VornicSceneLimits::AnswerBytes.Get();
}

TSharedPtr<FVornicRequestSlot> FVornicSceneAllowance::TryStartRequest()
{
	const int32 Max = GetMaxRequests();
	int32 InFlight = RequestsInFlight.load();
	do
	{
		if (InFlight >= Max)
		{
			return nullptr;
		}
	} while (!RequestsInFlight.compare_exchange_weak(InFlight, InFlight + 1));
	return MakeShared<FVornicRequestSlot>(AsShared());
}

TSharedRef<FVornicAnswerHold> FVornicSceneAllowance::NewHold()
{
	return MakeShared<FVornicAnswerHold>(AsShared(), GetMaxHeldBytes());
}
