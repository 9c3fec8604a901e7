/*
 * Drives execution steps through the graph and turns loosely typed input records into numbers,
 * texts and users. The static pass binds a response to the execution output that feeds it, and a
 * broadcast there then runs Execute under a nesting limit shared by all responses. A step resolves
 * its inputs, does its work, records its values in a continued context and fires an output, which
 * runs the next steps inside the same call. Values that cannot be resolved come back as null,
 * unset or empty, and the calling step decides what to do.
 */
#include "EventsSystems/Dynamic/VornicDynamicResponse.h"

#include "Characters/VornicController.h"
#include "Data/VornicData.h"
#include "Engine/World.h"
#include "Misc/LimitSetting.h"
#include "EventsSystems/Dynamic/VornicDynamicConnection.h"
#include "EventsSystems/EventsVariable.h"
#include "EventsSystems/VornicEventManager.h"
#include "Managers/VornicLoginManager.h"
#include "Managers/VornicUserQueryManager.h"
#include "System/VornicGameInstance.h"
#include "System/VornicViewerGameState.h"

namespace
{
	// Counts the Execute calls now on the stack, over all response objects together, since a cycle
	// can pass through several nodes.
	int32 NestedExecutions = 0;
}

void UVornicDynamicResponse::StaticPass()
{
	Super::StaticPass();
	const FVornicDynamicInputPort* Input = GetInputPort(0);
	// Only a node whose first input is an execution port is started by a connection; others are
	// left unbound.
	if (!Input || Input->Type != EDynamicPortDataType::eExecution)
	{
		return;
	}
	const UVornicDynamicConnection* Connection = GetInputConnection(0);
	const UVornicDynamicNode* Source = Connection ? Connection->SourceNode.Get() : nullptr;
	if (!IsValid(Source) || Source->IsBeingDestroyed())
	{
		return;
	}
	FVornicDynamicOutputPort* Output = Source->GetOutputPort(Connection->SourceOutputIndex);
	// A second binding would run the step twice for each broadcast, so a repeated pass must not
	// add one.
	if (Output && !Output->ExecuteDelegate.IsBoundToObject(this))
	{
		Output->ExecuteDelegate.AddUObject(this, &UVornicDynamicResponse::OnExecute);
	}
}

void UVornicDynamicResponse::OnExecute(const FVornicExecutionContextPtr& Context)
{
	static const TLimitSetting<int32> NestedExecutionsLimit(TEXT("VornicSceneLogic"), TEXT("MaxNestedExecutions"), MaxNestedExecutions, 1, 1000);
	const int32 Limit = NestedExecutionsLimit.Get();
	// Broadcasts call their receivers directly, so a cycle would recurse until the stack ran out.
	// With a limit of 3, steps start at counts 0, 1 and 2, and a fourth nested step is dropped.
	if (NestedExecutions >= Limit)
	{
		UE_LOG(LogTemp, Warning, TEXT("Graph response %s: runs nest deeper than %d steps (a cycle of execution connections); step dropped"), *NodeName,
			Limit);
		return;
	}
	++NestedExecutions;
	Execute(Context);
	// Early returns inside Execute also come back here, which keeps the count balanced. It is 0
	// again once the outermost step has returned.
	--NestedExecutions;
}

// Returns exactly one element per input port, with null for a missing port or an unusable class,
// so callers can index the list by port number. Only dynamic inputs depend on Context; live and
// static ones use their stored data.
TArray<FVornicDynamicDataPtr> UVornicDynamicResponse::ResolveDynamicData(const FVornicExecutionContextPtr& Context)
{
	TArray<FVornicDynamicDataPtr> Values;
	Values.Reserve(InputPorts.Num());
	for (int32 Index = 0; Index < InputPorts.Num(); ++Index)
	{
		const FVornicDynamicInputPort* Port = GetInputPort(Index);
		if (!Port)
		{
			Values.Add(nullptr);
			continue;
		}
		switch (Port->Dynamicity)
		{
		case EPortDynamicity::Dynamic:
			Values.Add(GetInputPortDynamicData(Index, Context));
			break;
		case EPortDynamicity::Live:
		case EPortDynamicity::Static:
			Values.Add(Port->Data);
			break;
		default:
			Values.Add(nullptr);
			break;
		}
	}
	return Values;
}

// Accepts a number, an integer or a reference to a number variable. Text is not parsed, so a text
// record "5" gives an unset result, which callers can tell apart from a real 0.
TOptional<double> UVornicDynamicResponse::ResolveDynamicNumber(const FVornicDynamicDataPtr& Value) const
{
	if (const FDoubleData* Number = DynamicDataAs<FDoubleData>(Value, EDynamicPortDataType::eNumber))
	{
		return Number->Value;
	}
	if (const FIntegerData* Integer = DynamicDataAs<FIntegerData>(Value, EDynamicPortDataType::eInteger))
	{
		return double(Integer->Value);
	}
	if (const FVariableData* Reference = DynamicDataAs<FVariableData>(Value, EDynamicPortDataType::eVariable))
	{
		// The record holds only the variable's GUID, so the value is looked up at the time of the
		// call and reflects the variable as it is then.
		const UEventsVariable* Variable = IsValid(EventManager) ? EventManager->GetVariableByGUID(Reference->Reference) : nullptr;
		if (IsValid(Variable) && !Variable->IsBeingDestroyed() && Variable->GetType() == EVariableType::NUMBER)
		{
			return Variable->GetNumberValue();
		}
	}
	return {};
}

// Converts more kinds than the number version: text is taken as it is, and numbers, integers and
// variables of type text or number are written out. Other types give an unset result, which is not
// the same as an empty text.
TOptional<FString> UVornicDynamicResponse::ResolveDynamicString(const FVornicDynamicDataPtr& Value) const
{
	if (const FStringData* Text = DynamicDataAs<FStringData>(Value, EDynamicPortDataType::eString))
	{
		return Text->Value;
	}
	if (const FDoubleData* Number = DynamicDataAs<FDoubleData>(Value, EDynamicPortDataType::eNumber))
	{
		return VornicShortNumberText(Number->Value);
	}
	if (const FIntegerData* Integer = DynamicDataAs<FIntegerData>(Value, EDynamicPortDataType::eInteger))
	{
		return FString::Printf(TEXT("%d"), Integer->Value);
	}
	if (const FVariableData* Reference = DynamicDataAs<FVariableData>(Value, EDynamicPortDataType::eVariable))
	{
		const UEventsVariable* Variable = IsValid(EventManager) ? EventManager->GetVariableByGUID(Reference->Reference) : nullptr;
		if (IsValid(Variable) && !Variable->IsBeingDestroyed())
		{
			if (Variable->GetType() == EVariableType::STRING)
			{
				return Variable->GetStringValue();
			}
			if (Variable->GetType() == EVariableType::NUMBER)
			{
				return VornicShortNumberText(Variable->GetNumberValue());
			}
		}
	}
	return {};
}

FVornicExecutionContextPtr UVornicDynamicResponse::MakeContinuation(const FVornicExecutionContextPtr& Incoming, TArray<FVornicDynamicDataPtr> Recorded) const
{
	FVornicExecutionContextPtr Next = FVornicExecutionContext::Continue(this, Incoming);
	// Recorded under this node's GUID before the context is handed out, so the values are in place
	// when an output fires with it.
	Next->NodeData.Add(NodeGUID, MoveTemp(Recorded));
	return Next;
}

// Records, fires and returns the continued context, which lets the caller fire further outputs of
// the same run. The steps behind the output have already been called when this returns.
FVornicExecutionContextPtr UVornicDynamicResponse::ContinueRun(const FVornicExecutionContextPtr& Incoming, TArray<FVornicDynamicDataPtr> Recorded, int32 OutputIndex)
{
	FVornicExecutionContextPtr Next = MakeContinuation(Incoming, MoveTemp(Recorded));
	FireOutput(OutputIndex, Next);
	return Next;
}

void UVornicDynamicResponse::FireOutput(int32 OutputIndex, const FVornicExecutionContextPtr& Context) const
{
	if (const FVornicDynamicOutputPort* Output = GetOutputPort(OutputIndex))
	{
		Output->ExecuteDelegate.Broadcast(Context);
	}
}

TArray<FVornicDynamicDataPtr> UVornicDynamicResponse::FirstTwoOutputValues() const
{
	const FVornicDynamicOutputPort* First = GetOutputPort(0);
	const FVornicDynamicOutputPort* Second = GetOutputPort(1);
	return {First ? First->Data : nullptr, Second ? Second->Data : nullptr};
}

// Prefers the active organisation of a logged-in user and falls back to the publisher ID of the
// loaded data, or -1 without such data. The fallback also applies to a logged-in user with no
// active organisation.
int32 UVornicDynamicResponseBase::GetOrganizationID() const
{
	const UWorld* World = GetWorld();
	const UVornicGameInstance* GameInstance = World ? Cast<UVornicGameInstance>(World->GetGameInstance()) : nullptr;
	const UVornicLoginManager* Login = GameInstance ? GameInstance->GetLoginManager() : nullptr;
	if (IsValid(Login) && Login->IsLoggedIn())
	{
		if (const TOptional<FDataOrganizationInfo> Organization = Login->GetActiveDataOrganization())
		{
			return Organization->OrgCode;
		}
	}
	const AVornicViewerGameState* State = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	const UVornicData* Registry = State ? State->GetVornicData() : nullptr;
	return Registry ? Registry->GetPublisherID() : -1;
}

bool UVornicDynamicResponseBase::ShouldWriteOrganizationID() const
{
	const UWorld* World = GetWorld();
	const UVornicGameInstance* GameInstance = World ? Cast<UVornicGameInstance>(World->GetGameInstance()) : nullptr;
	const UVornicLoginManager* Login = GameInstance ? GameInstance->GetLoginManager() : nullptr;
	if (IsValid(Login) && Login->IsLoggedIn())
	{
		// Here a login decides alone, unlike in GetOrganizationID. If a logged-in user has no
		// active organisation and the publisher ID is 7, that method returns 7 but this one
		// returns false, so a report leaves the ID out.
		return Login->GetActiveDataOrganization().IsSet();
	}
	const AVornicViewerGameState* State = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	const UVornicData* Registry = State ? State->GetVornicData() : nullptr;
	return Registry && Registry->GetPublisherID() != -1;
}

AVornicController* UVornicDynamicResponse::GetHostUser(const UWorld* World)
{
	// The user-query manager knows the host: this machine's user, a room host's stand-in or, on a
	// network client, the user whose player state carries the host flag.
	const AVornicViewerGameState* State = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	const UVornicUserQueryManager* Users = State ? State->VornicUserQueryManagerInstance : nullptr;
	AVornicController* Host = Users ? Users->GetHostUser().Get() : nullptr;
	// A controller that is already being destroyed counts as no host, so callers need only check
	// for null.
	return IsValid(Host) && !Host->IsBeingDestroyed() ? Host : nullptr;
}

// Works out which users a value names. bUserInput tells that the value was of a user kind, and
// bFound that it led to at least one user, so a query without members sets the first but not the
// second.
FVornicTargetedUsers UVornicDynamicResponse::ResolveTargetedUsers(const FVornicDynamicDataPtr& Value) const
{
	FVornicTargetedUsers Targets;
	TArray<AVornicController*> Users;
	// The type tag decides which static_cast is valid in the cases below, so each case must cast
	// to the record class that belongs to its tag.
	switch (Value ? Value->GetType() : EDynamicPortDataType::eInvalid)
	{
	case EDynamicPortDataType::eUser:
	{
		// A user value stands for its user wherever it is controlled.
		Targets.bUserInput = true;
		AVornicController* Named = Cast<AVornicController>(static_cast<const FPlayerControllerData&>(*Value).Controller.Get());
		Targets.Controller = IsValid(Named) ? Named : nullptr;
		Targets.Speaker = Targets.Controller;
		Targets.bFound = Targets.Controller != nullptr;
		return Targets;
	}
	case EDynamicPortDataType::eUserReference:
	{
		Targets.bUserInput = true;
		const FString& Text = static_cast<const FUserReferenceData&>(*Value).Value;
		// Only "Host" and "All" are recognised, in either case of letters. Other text leaves the
		// list empty and is reported as not found.
		if (Text.Equals(TEXT("Host"), ESearchCase::IgnoreCase))
		{
			if (AVornicController* Host = GetHostUser(GetWorld()))
			{
				Users.Add(Host);
			}
		}
		else if (Text.Equals(TEXT("All"), ESearchCase::IgnoreCase))
		{
			Users = GetAllUsers(GetWorld());
		}
		break;
	}
	case EDynamicPortDataType::eUserQuery:
		// A user query targets its members, in peer-id order.
		Targets.bUserInput = true;
		Users = QueryMembers(static_cast<const FUserQueryData&>(*Value).GetGUID());
		break;
	default:
		return Targets;
	}
	Targets.bFound = !Users.IsEmpty();
	// A speaker is set only when the target is a single user. For three members with the local
	// user second, bFound is true, Speaker is null and Controller is that second member.
	Targets.Speaker = Users.Num() == 1 ? Users[0] : nullptr;
	for (AVornicController* User : Users)
	{
		// Unlike a direct user value, a reference or query sets Controller only to a user local to
		// this machine. It is not set here if all targets are elsewhere, although bFound is still
		// true.
		if (UVornicUserQueryManager::IsLocalUser(User))
		{
			Targets.Controller = User;
			break;
		}
	}
	return Targets;
}

// An unknown key or a missing manager gives an empty list, the same as a query that matches
// nobody.
TArray<AVornicController*> UVornicDynamicResponse::QueryMembers(const FVornicGUID& Key) const
{
	const TSharedPtr<FVornicUserQuery> Query = IsValid(UserQueryManager) ? UserQueryManager->GetQuery(Key) : nullptr;
	return Query ? UVornicUserQueryManager::Ordered(Query->MatchSet) : TArray<AVornicController*>();
}

// Collects the world's player controllers of the expected class, in the order the world lists
// them. Entries that are gone or being destroyed are skipped, and a null world gives an empty
// list.
TArray<AVornicController*> UVornicDynamicResponse::GetAllUsers(const UWorld* World)
{
	TArray<AVornicController*> All;
	if (World)
	{
		for (const TWeakObjectPtr<AActor>& Each : World->GetPlayerControllerActors())
		{
			AVornicController* Controller = Cast<AVornicController>(Each.Get());
			if (IsValid(Controller) && !Controller->IsBeingDestroyed())
			{
				All.Add(Controller);
			}
		}
	}
	return All;
}
