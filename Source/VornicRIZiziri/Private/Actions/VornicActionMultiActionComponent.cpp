/*
 * Groups several sub-actions behind one interaction and, when that interaction ends, runs all of
 * them or one chosen by swinging, looping or a shared random roll. CurrentIndex and Direction form
 * a cursor that persists between interactions. The machine with authority attaches, registers and
 * destroys the sub-actions along with this component, while machines without it finalize their
 * loading here.
 */
#include "Actions/VornicActionMultiActionComponent.h"

#include "GameFramework/Actor.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Math/UnrealMathUtility.h"

void UVornicActionMultiActionComponent::OnRegister()
{
	Super::OnRegister();
	AActor* Owner = GetOwner();
	if (!Owner || !Owner->HasAuthority())
	{
		return;
	}
	for (UVornicActionComponent* Sub : SubActions)
	{
		if (!IsValid(Sub))
		{
			continue;
		}
		// Set before registration, so the sub-action is already marked as replicated when it
		// registers.
		if (GetIsReplicated() && Sub->NeedReplicationAsSubAction())
		{
			Sub->SetIsReplicated(true);
		}
		if (Sub->GetOwner() != Owner)
		{
			// A component belongs to the actor in its outer chain, so the sub-action is moved
			// under this owner before it registers.
			Sub->Rename(nullptr, Owner);
		}
		if (!Sub->IsRegistered())
		{
			Sub->RegisterComponent();
		}
	}
}

void UVornicActionMultiActionComponent::OnUnregister()
{
	Super::OnUnregister();
	AActor* Owner = GetOwner();
	// An actor being destroyed takes its components down itself, so they are destroyed here only
	// when the action goes and its node stays.
	if (!Owner || !Owner->HasAuthority() || Owner->IsActorBeingDestroyed() || !IsValid(Owner))
	{
		return;
	}
	// Loops over a copy, so changes to SubActions during destruction cannot upset the iteration.
	for (UVornicActionComponent* Sub : TArray<UVornicActionComponent*>(SubActions))
	{
		if (IsValid(Sub) && Sub->IsRegistered())
		{
			Sub->UnregisterComponent();
			Sub->DestroyComponent();
		}
	}
}

void UVornicActionMultiActionComponent::FinalizeLoad()
{
	Super::FinalizeLoad();
	if (GetOwner() && GetOwner()->HasAuthority())
	{
		return;
	}
	for (UVornicActionComponent* Sub : SubActions)
	{
		if (IsValid(Sub) && !Sub->IsLoadFinalized())
		{
			Sub->FinalizeLoad();
		}
	}
}

// One sub-action that needs replication is enough. A nested group answers through the same method,
// so the need passes up through the levels.
bool UVornicActionMultiActionComponent::NeedReplicationAsSubAction() const
{
	for (const UVornicActionComponent* Sub : SubActions)
	{
		if (IsValid(Sub) && Sub->NeedReplicationAsSubAction())
		{
			return true;
		}
	}
	return false;
}

void UVornicActionMultiActionComponent::CopyDataFrom(const UVornicActionComponent* Source, ENetMode NetMode)
{
	Super::CopyDataFrom(Source, NetMode);
	const UVornicActionMultiActionComponent* Multi = Cast<const UVornicActionMultiActionComponent>(Source);
	if (!IsValid(Multi))
	{
		return;
	}
	Direction = Multi->Direction;
	CurrentIndex = Multi->CurrentIndex;
	TriggeringMode = Multi->TriggeringMode;
	if (NetMode == NM_Client)
	{
		// A client's reader adds its own sub-actions.
		return;
	}
	for (UVornicActionComponent* Sub : Multi->SubActions)
	{
		// An entry that cannot be copied stays empty, so positions stay those of the source.
		SubActions.Add(IsValid(Sub) ? Sub->CopyAction(this, NetMode) : nullptr);
	}
}

// Returns null for an index out of range or an empty entry. Such an entry still takes its turn in
// the swing and loop modes, but nothing runs.
UVornicActionComponent* UVornicActionMultiActionComponent::SubAt(int32 Index) const
{
	UVornicActionComponent* Sub = SubActions.IsValidIndex(Index) ? SubActions[Index] : nullptr;
	return IsValid(Sub) ? Sub : nullptr;
}

// Expects at least one sub-action; PropagateEndInteraction checks the count before it gets here.
int32 UVornicActionMultiActionComponent::ClampedIndex() const
{
	return FMath::Clamp(CurrentIndex, 0, SubActions.Num() - 1);
}

int32 UVornicActionMultiActionComponent::PickIndex(int32 Num, float Roll)
{
	if (Num <= 0)
	{
		return INDEX_NONE;
	}
	// The cap keeps a roll of 1 inside the list: with 4 entries, 0.6 gives 2.4 and index 2, while
	// 1.0 gives 3.9996 and index 3.
	const float Scaled = float(Num) * FMath::Clamp(Roll, 0.0f, 0.9999f);
	return FMath::Min(int32(FMath::FloorToFloat(Scaled)), Num - 1);
}

void UVornicActionMultiActionComponent::SetCursor(int32 Index, int32 DirectionSign)
{
	const int32 Num = SubActions.Num();
	if (Num == 0)
	{
		return;
	}
	CurrentIndex = FMath::Clamp(Index, 0, Num - 1);
	Direction = DirectionSign < 0 ? -1 : 1;
	// Turns the direction at an end so the next step stays in range: with 3 entries, index 2 and
	// direction 1 would lead to 3, so the direction becomes -1.
	if (Num >= 2 && (CurrentIndex + Direction < 0 || CurrentIndex + Direction > Num - 1))
	{
		Direction = -Direction;
	}
}

FInteractionPropagationResponse UVornicActionMultiActionComponent::PropagateEndInteraction(FInteractionPropagationParamaters Params, TriggerChannel InChannel)
{
	ShowHighlight(HighlightMode);
	const int32 Num = SubActions.Num();
	const auto Run = [&](int32 Index) {
		if (UVornicActionComponent* Sub = SubAt(Index))
		{
			Sub->PropagateEndInteraction(Params, InChannel);
		}
	};
	// The cursor moves before the chosen sub-action runs: a sub-action may end this action with its
	// node (a scene load, a state that removes the node), and nothing touches it after the run.
	if (Num > 0)
	{
		switch (TriggeringMode)
		{
		case EMultiActionTriggeringMode::eRunAll:
			for (int32 Index = 0; Index < Num; ++Index)
			{
				Run(Index);
			}
			break;
		case EMultiActionTriggeringMode::eSwing:
		{
			// The stored index may not fit the current list, so it is clamped before use.
			CurrentIndex = ClampedIndex();
			const int32 Ran = CurrentIndex;
			if (Num >= 2)
			{
				const int32 Next = CurrentIndex + Direction;
				if (Next >= 0 && Next < Num)
				{
					CurrentIndex = Next;
				}
				else
				{
					// Turning back steps off the end at once, so the end entries do not run twice
					// in a row. Three entries starting at 0 run as 0, 1, 2, 1, 0, 1.
					Direction = -Direction;
					CurrentIndex += Direction;
				}
			}
			Run(Ran);
			break;
		}
		case EMultiActionTriggeringMode::eLoop:
		{
			CurrentIndex = ClampedIndex();
			const int32 Ran = CurrentIndex;
			// Wraps after the last entry: with 3 entries, index 2 is followed by 0.
			CurrentIndex = (CurrentIndex + 1) % Num;
			Run(Ran);
			break;
		}
		case EMultiActionTriggeringMode::eRandom:
		{
			// The whole room picks the same: a peer's tap brings the roll its machine drew.
			Run(PickIndex(Num, UVornicCollabSceneSession::TapRoll(this)));
			break;
		}
		default:
			break;
		}
	}
	return HandledBy();
}
