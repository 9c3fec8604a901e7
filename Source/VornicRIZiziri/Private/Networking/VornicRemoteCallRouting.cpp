#include "Networking/VornicRemoteCallRouting.h"

#include "Engine/NetDriver.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"

int32 VornicRemoteCallRouting::GetCallspaceThrough(AActor* Actor, UFunction* Function, FFrame* Stack)
{
	return Actor ? Actor->GetFunctionCallspace(Function, Stack) : FunctionCallspace::Local;
}

bool VornicRemoteCallRouting::CallRemoteThrough(AActor* Actor, UFunction* Function, void* Parms, UObject* SubObject)
{
	UWorld* World = Actor ? Actor->GetWorld() : nullptr;
	UNetDriver* Driver = World ? World->GetNetDriver() : nullptr;
	if (!Driver)
	{
		return false;
	}
	Driver->ProcessRemoteFunction(Actor, Function, Parms, SubObject);
	return true;
}
