/*
 * Lets a plain object replicate its points and take part in remote calls: the world comes from its
 * outer, and both call overrides hand the nearest actor up the outer chain to the routing helper,
 * as a UObject has no net connection of its own.
 */
#include "Tools/VornicNote.h"
#include "UObject/UObjectGlobals.h"
#include "GameFramework/Actor.h"
#include "Networking/VornicRemoteCallRouting.h"
#include "Net/UnrealNetwork.h"

UWorld* UStroke::GetWorld() const
{
	const UObject* Outer = GetOuter();
	return Outer ? Outer->GetWorld() : nullptr;
}

void UStroke::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	DOREPLIFETIME(UStroke, Points);
}

int32 UStroke::GetFunctionCallspace(UFunction* Function, FFrame* Stack)
{
	return VornicRemoteCallRouting::GetCallspaceThrough(GetTypedOuter<AActor>(), Function, Stack);
}

bool UStroke::CallRemoteFunction(UFunction* Function, void* Parms, FOutParmRec* /*OutParms*/, FFrame* /*Stack*/)
{
	return VornicRemoteCallRouting::CallRemoteThrough(GetTypedOuter<AActor>(), Function, Parms, this);
}
