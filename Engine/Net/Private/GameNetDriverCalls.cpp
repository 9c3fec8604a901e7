// Remote calls of the replicating driver, both ways: a peer's call read, checked and invoked, and a
// call of this side's code sent to the connections it goes to.
#include "NetDriverAccess.h"

using namespace UE::Net::Private;

void FDriverAccess::LogRefusedCall(UGameNetDriver* Driver, FNetDriverState& S, const FString& What)
{
	const double Now = FPlatformTime::Seconds();
	const double Interval = Driver->GetLimits().RefusalLogIntervalSeconds;
	if (Interval > 0.0 && S.RefusedCallLoggedAt >= 0.0 && Now - S.RefusedCallLoggedAt < Interval)
	{
		++S.UnloggedRefusedCalls;
		return;
	}
	const FString Earlier = S.UnloggedRefusedCalls > 0 ? FString::Printf(TEXT(" (%d more calls were not processed before it)"), S.UnloggedRefusedCalls) : FString();
	UE_LOG(LogNetTraffic, Warning, TEXT("%s%s"), *What, *Earlier);
	S.RefusedCallLoggedAt = Now;
	S.UnloggedRefusedCalls = 0;
}

void FDriverAccess::LogHeldRefusedCalls(UGameNetDriver* Driver, FNetDriverState& S)
{
	const double Now = FPlatformTime::Seconds();
	if (S.UnloggedRefusedCalls == 0 || Now - S.RefusedCallLoggedAt < Driver->GetLimits().RefusalLogIntervalSeconds)
	{
		return;
	}
	UE_LOG(LogNetTraffic, Warning, TEXT("%d more calls were not processed in the last %.1f seconds"), S.UnloggedRefusedCalls, Now - S.RefusedCallLoggedAt);
	S.RefusedCallLoggedAt = Now;
	S.UnloggedRefusedCalls = 0;
}

void FDriverAccess::HandleRpc(UGameNetDriver* Driver, FNetDriverState& S, UGameNetConnection* Connection, FNetReader& Reader)
{
	// What a call names that this side does not know is forgotten with the call; what its values
	// hold goes with it too, and may be as much as a connection's values hold. Its lists hold what
	// one call means, MaxCallElements in all.
	S.ReadMissing.Reset();
	Reader.SetHeldBytesLeft(Reader.GetLimits().MaxHeldBytes);
	Reader.SetElementsLeft(Reader.GetLimits().MaxCallElements);
	bool bUnresolved = false;
	UObject* Target = S.ReadObject(Reader, bUnresolved);
	const FString FunctionName = Reader.ReadString();
	if (Reader.IsError())
	{
		if (Driver->IsServer())
		{
			Connection->Close();
		}
		return;
	}
	if (Target == nullptr)
	{
		LogRefusal(Driver, Connection, ELogVerbosity::Log, FString::Printf(TEXT("remote call %s to an object that is not known here was dropped"), *LoggedName(Driver, FunctionName)));
		return;
	}
	// Only a function the object has: a name no function has is not added to the name table.
	const FName Name(*FunctionName, FNAME_Find);
	UFunction* Function = Name == NAME_None ? nullptr : Target->FindFunction(Name);
	const EFunctionFlags Wanted = Driver->IsServer() ? FUNC_NetServer : static_cast<EFunctionFlags>(FUNC_NetClient | FUNC_NetMulticast);
	if (Function == nullptr || !Function->HasAnyFunctionFlags(FUNC_Net) || !Function->HasAnyFunctionFlags(Wanted))
	{
		LogRefusal(Driver, Connection, ELogVerbosity::Warning,
			FString::Printf(TEXT("remote call %s of %s is not a call this side accepts"), *LoggedName(Driver, FunctionName), *LoggedName(Driver, Target->GetName())));
		return;
	}
	AActor* OwningActor = Cast<AActor>(Target);
	if (OwningActor == nullptr)
	{
		OwningActor = Target->GetTypedOuter<AActor>();
	}
	if (Driver->IsServer() && (OwningActor == nullptr || OwningActor->GetNetConnection() != Connection))
	{
		// A client may only call the server on what it owns.
		LogRefusal(Driver, Connection, ELogVerbosity::Warning,
			FString::Printf(TEXT("rejected server call %s on %s: the caller does not own it"), *FunctionName, *LoggedName(Driver, Target->GetName())));
		return;
	}
	TArray<uint8> Parms;
	Parms.SetNumZeroed(FMath::Max<int32>(Function->ParmsSize, 1));
	Function->InitializeParms(Parms.GetData());
	if (!ReadParameters(Reader, Function, Parms.GetData(), S))
	{
		Function->DestroyParms(Parms.GetData());
		S.ReadMissing.Reset();
		// A call past a limit is refused, its caller kept; one that does not read is no peer's.
		switch (Reader.GetRefusal())
		{
		case ENetReadRefusal::MissingReferences:
			LogRefusal(Driver, Connection, ELogVerbosity::Warning,
				FString::Printf(TEXT("remote call %s names more than %d objects not known here (MaxMissingReferencesPerMessage); refused"), *FunctionName,
					Reader.GetLimits().MaxMissingReferencesPerMessage));
			return;
		case ENetReadRefusal::HeldBytes:
			LogRefusal(Driver, Connection, ELogVerbosity::Warning,
				FString::Printf(TEXT("remote call %s holds more than %lld bytes (MaxHeldBytes); refused"), *FunctionName, static_cast<long long>(Reader.GetLimits().MaxHeldBytes)));
			return;
		case ENetReadRefusal::CallElements:
			LogRefusal(Driver, Connection, ELogVerbosity::Warning,
				FString::Printf(TEXT("remote call %s holds more than %d elements in its lists (MaxCallElements); refused"), *FunctionName, Reader.GetLimits().MaxCallElements));
			return;
		default:
			break;
		}
		LogRefusal(Driver, Connection, ELogVerbosity::Warning, TEXT("malformed parameters of ") + FunctionName);
		if (Driver->IsServer())
		{
			Connection->Close();
		}
		return;
	}
	S.ReadMissing.Reset();
	if (Driver->IsServer() && Function->HasAnyFunctionFlags(FUNC_NetValidate) && !Function->Validate(Target, Parms.GetData()))
	{
		Function->DestroyParms(Parms.GetData());
		UE_LOG(LogNetTraffic, Warning, TEXT("%s_Validate failed: closing the connection of the caller"), *FunctionName);
		Connection->Close();
		return;
	}
	Function->Invoke(Target, Parms.GetData());
	Function->DestroyParms(Parms.GetData());
}

void UGameNetDriver::ProcessRemoteFunction(AActor* Actor, UFunction* Function, void* Parameters, UObject* SubObject)
{
	if (DriverState == nullptr || Actor == nullptr || Function == nullptr)
	{
		return;
	}
	FNetDriverState& S = *DriverState;
	UObject* Target = SubObject ? SubObject : Actor;
	const bool bReliable = Function->HasAnyFunctionFlags(FUNC_NetReliable);
	auto BuildMessage = [&](FNetWriter& Writer) {
		Writer.WriteU8(static_cast<uint8>(EMsg::Rpc));
		S.WriteObject(Writer, Target);
		Writer.WriteString(Function->GetName());
		WriteParameters(Writer, Function, Parameters, S);
	};
	if (IsServer())
	{
		TArray<UGameNetConnection*> Targets;
		if (Function->HasAnyFunctionFlags(FUNC_NetMulticast))
		{
			for (UNetConnection* Base : ClientConnections)
			{
				if (UGameNetConnection* Connection = Cast<UGameNetConnection>(Base); Connection != nullptr && Connection->NetState->bJoined)
				{
					Targets.Add(Connection);
				}
			}
		}
		else if (Function->HasAnyFunctionFlags(FUNC_NetClient))
		{
			UGameNetConnection* Connection = Cast<UGameNetConnection>(Actor->GetNetConnection());
			if (Connection == nullptr || Connection->Driver != this || !Connection->NetState->bJoined)
			{
				FDriverAccess::LogRefusedCall(this, S, FString::Printf(TEXT("No owning connection for actor %s. Function %s will not be processed."), *Actor->GetName(), *Function->GetName()));
				return;
			}
			Targets.Add(Connection);
		}
		// The actor reaches the client before its call does, as it is now: what the last flush found
		// of the objects is looked at again.
		const bool bReplicate = Actor->GetIsReplicated() && Actor->HasFinishedSpawning() && !Actor->IsActorBeingDestroyed();
		const uint32 ActorGuid = bReplicate && Targets.Num() > 0 ? S.AssignGuid(Actor) : 0;
		++S.FlushSerial;
		for (UGameNetConnection* Connection : Targets)
		{
			if (bReplicate)
			{
				FDriverAccess::ReplicateActor(this, S, Connection, Actor, ActorGuid);
			}
			FNetWriter Writer;
			BuildMessage(Writer);
			SendMessage(Connection, Writer, bReliable);
		}
		return;
	}
	if (!Function->HasAnyFunctionFlags(FUNC_NetServer))
	{
		return;
	}
	UGameNetConnection* Server = Cast<UGameNetConnection>(ServerConnection);
	if (Server == nullptr || Actor->GetNetConnection() != Server)
	{
		FDriverAccess::LogRefusedCall(this, S, FString::Printf(TEXT("No owning connection for actor %s. Function %s will not be processed."), *Actor->GetName(), *Function->GetName()));
		return;
	}
	FNetWriter Writer;
	BuildMessage(Writer);
	SendMessage(Server, Writer, bReliable);
}
