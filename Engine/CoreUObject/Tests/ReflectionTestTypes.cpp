#include "ReflectionTestTypes.h"

int32 UTestBase::DestroyedCount = 0;

void UTestBase::SetHealth(int32 NewHealth, const FString& Reason)
{
	Health = NewHealth;
	LastReason = Reason;
	OnHealthChanged.Broadcast(NewHealth, Reason);
}

void UTestBase::Server_Heal_Implementation(int32 Amount)
{
	Health += Amount;
}

bool UTestBase::Server_Heal_Validate(int32 Amount)
{
	return Amount >= 0;
}

void UTestBase::RecordChange(int32 NewHealth, const FString& Reason)
{
	++Changes;
	LastReason = FString::Printf(TEXT("%d:%s"), NewHealth, *Reason);
}

void UTestBase::BeginDestroy()
{
	++DestroyedCount;
	Super::BeginDestroy();
}

void UTestBase::SetLater(UTestLater* NewLater)
{
	Later = NewLater;
}
