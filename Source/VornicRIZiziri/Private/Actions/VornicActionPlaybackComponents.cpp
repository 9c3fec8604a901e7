// The playback actions: toggle a named sequence, play or stop the package's main animation.
#include "Actions/VornicActionMediaComponents.h"

#include "Data/VornicData.h"
#include "Data/VornicPackage.h"
#include "SceneNodes/VornicAnimationSequence.h"
#include "System/VornicViewerGameState.h"

namespace
{
	// Yields null if the game state, its data or the package is not there, so callers test a
	// single result.
	UVornicPackage* PackageOf(const UVornicActionComponent& Action, int32 PackageID)
	{
		const AVornicViewerGameState* GameState = Action.GetViewerGameState();
		const UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr;
		return Data ? Data->GetPackage(PackageID) : nullptr;
	}

	// The package's main animation where it has authority (others follow its replication).
	AVornicAnimationSequence* MainAnimationOf(const UVornicActionComponent& Action, int32 PackageID)
	{
		const UVornicPackage* Package = PackageOf(Action, PackageID);
		AVornicAnimationSequence* Animation = Package ? Package->MainAnimation : nullptr;
		// The authority check makes play and stop do nothing on a machine that merely follows the
		// animation.
		return IsValid(Animation) && Animation->HasAuthority() ? Animation : nullptr;
	}
}

// Sequence ----------------------------------------------------------------------------------------------

void UVornicActionPlaySequenceComponent::CopyDataFrom(const UVornicActionComponent* Source, ENetMode NetMode)
{
	Super::CopyDataFrom(Source, NetMode);
	if (const UVornicActionPlaySequenceComponent* Play = Cast<const UVornicActionPlaySequenceComponent>(Source); IsValid(Play))
	{
		// A copy never toggles on its own at load.
		bLoop = Play->bLoop;
		// The sequence is copied as name, GUID and package ID, not as a pointer;
		// GetAnimationSequence resolves them anew on each use.
		SequenceName = Play->SequenceName;
		SequenceGUID = Play->SequenceGUID;
		SequencePackageID = Play->SequencePackageID;
	}
}

// Looks in the package for the GUID first and falls back to the unique name, ignoring case.
// Returns null when the package is not there or neither matches.
AVornicAnimationSequence* UVornicActionPlaySequenceComponent::GetAnimationSequence(AVornicViewerGameState* GameState) const
{
	const UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr;
	const UVornicPackage* Package = Data ? Data->GetPackage(SequencePackageID) : nullptr;
	if (!Package)
	{
		return nullptr;
	}
	if (AVornicAnimationSequence* Found = Package->FindSequences(SequenceGUID); IsValid(Found))
	{
		return Found;
	}
	// Without this an action that has no name could match a sequence whose unique name is empty as
	// well.
	if (SequenceName.IsEmpty())
	{
		return nullptr;
	}
	for (AVornicAnimationSequence* Sequence : Package->Sequences)
	{
		// The action holds the name as the read mapped it, which is the sequence's unique name.
		if (IsValid(Sequence) && Sequence->UniqueName.Equals(SequenceName, ESearchCase::IgnoreCase))
		{
			return Sequence;
		}
	}
	return nullptr;
}

// Stops the sequence if it is playing, otherwise starts it from the beginning over its full range.
// Does nothing without authority over the sequence.
void UVornicActionPlaySequenceComponent::Toggle() const
{
	AVornicAnimationSequence* Sequence = GetAnimationSequence(GetViewerGameState());
	if (!IsValid(Sequence) || !Sequence->HasAuthority())
	{
		return;
	}
	if (Sequence->IsPlaying())
	{
		// Looping and range are left as they are here, since the next start sets both again.
		Sequence->Stop();
		return;
	}
	Sequence->SetIsLooping(bLoop);
	// An earlier use may have narrowed the range, so it is reset before PlayFromStart, which then
	// begins at the full range's first frame.
	Sequence->SetPlayRange(float(Sequence->GetFullRangeStartFrame()), float(Sequence->GetFullRangeEndFrame()));
	Sequence->PlayFromStart();
}

void UVornicActionPlaySequenceComponent::Act(const FInteractionPropagationParamaters& /*Params*/)
{
	Toggle();
}

void UVornicActionPlaySequenceComponent::FinalizeLoad()
{
	Super::FinalizeLoad();
	const AVornicViewerGameState* GameState = GetViewerGameState();
	// Starting at load uses the same toggle as a tap, so a sequence that is already playing by
	// then would be stopped. The authority check keeps clients from trying it.
	if (bStartActive && GameState && GameState->HasAuthority())
	{
		Toggle();
	}
}

// Main animation ----------------------------------------------------------------------------------------

void UVornicActionPlayAnimationComponent::CopyDataFrom(const UVornicActionComponent* Source, ENetMode NetMode)
{
	Super::CopyDataFrom(Source, NetMode);
	if (const UVornicActionPlayAnimationComponent* Play = Cast<const UVornicActionPlayAnimationComponent>(Source); IsValid(Play))
	{
		// Act finds its animation through this ID, so a copy without it could address a different
		// package.
		AnimationPackageID = Play->AnimationPackageID;
		StartFrame = Play->StartFrame;
		EndFrame = Play->EndFrame;
		bFullAnimation = Play->bFullAnimation;
	}
}

// Plays the package's main animation in a loop at normal speed, over its full range or the stored
// one. Loop, rate and range are set before Play, so settings left by an earlier use do not carry
// over.
void UVornicActionPlayAnimationComponent::Act(const FInteractionPropagationParamaters& /*Params*/)
{
	AVornicAnimationSequence* Animation = MainAnimationOf(*this, AnimationPackageID);
	if (!Animation)
	{
		return;
	}
	Animation->SetIsLooping(true);
	Animation->SetPlayRate(1.0f);
	// With this flag set the stored frames are ignored. Without it, a StartFrame of 10 and an
	// EndFrame of 50 request the range 10 to 50.
	if (bFullAnimation)
	{
		Animation->SetPlayRange(float(Animation->GetFullRangeStartFrame()), float(Animation->GetFullRangeEndFrame()));
	}
	else
	{
		// The sequence clamps the stored range itself.
		Animation->SetPlayRange(float(StartFrame), float(EndFrame));
	}
	Animation->Play();
}

void UVornicActionStopAnimationComponent::CopyDataFrom(const UVornicActionComponent* Source, ENetMode NetMode)
{
	Super::CopyDataFrom(Source, NetMode);
	if (const UVornicActionStopAnimationComponent* Stop = Cast<const UVornicActionStopAnimationComponent>(Source); IsValid(Stop))
	{
		AnimationPackageID = Stop->AnimationPackageID;
	}
}

void UVornicActionStopAnimationComponent::Act(const FInteractionPropagationParamaters& /*Params*/)
{
	// Null covers both a package without a main animation and a machine without authority over it,
	// and neither has anything to stop.
	if (AVornicAnimationSequence* Animation = MainAnimationOf(*this, AnimationPackageID))
	{
		Animation->Stop();
	}
}
