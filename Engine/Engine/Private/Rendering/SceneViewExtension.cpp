#include "SceneViewExtension.h"

#include "Engine/World.h"
#include "HAL/CriticalSection.h"
#include "Misc/ScopeLock.h"
#include "SceneRendering.h"

namespace
{
	// Registered extensions, weakly, in the order they were made.
	struct FRegistry
	{
		FCriticalSection Lock;
		TArray<TWeakPtr<ISceneViewExtension, ESPMode::ThreadSafe>> Extensions;
	};

	FRegistry& Registry()
	{
		static FRegistry Instance;
		return Instance;
	}
}

UWorld* FSceneViewExtensionContext::GetWorld() const
{
	return Scene != nullptr ? Scene->GetWorld() : nullptr;
}

FSceneViewExtensionBase::~FSceneViewExtensionBase() = default;

bool FSceneViewExtensionBase::IsActiveThisFrame(const FSceneViewExtensionContext& Context) const
{
	// Any outside test that answers false wins; one that answers true overrides the extension's own.
	TOptional<bool> Answer;
	for (const FSceneViewExtensionIsActiveFunctor& Functor : IsActiveThisFrameFunctions)
	{
		const TOptional<bool> One = Functor(this, Context);
		if (One.IsSet())
		{
			if (!One.GetValue())
			{
				return false;
			}
			Answer = true;
		}
	}
	return Answer.IsSet() ? Answer.GetValue() : IsActiveThisFrame_Internal(Context);
}

FWorldSceneViewExtension::FWorldSceneViewExtension(const FAutoRegister& AutoReg, UWorld* InWorld) : FSceneViewExtensionBase(AutoReg), World(InWorld) {}

bool FWorldSceneViewExtension::IsActiveThisFrame_Internal(const FSceneViewExtensionContext& Context) const
{
	return World.IsValid() && Context.GetWorld() == World.Get();
}

void FSceneViewExtensions::RegisterExtension(const FSceneViewExtensionRef& Extension)
{
	FRegistry& R = Registry();
	FScopeLock ScopeLock(&R.Lock);
	R.Extensions.Add(Extension);
}

TArray<FSceneViewExtensionRef> FSceneViewExtensions::GatherActiveExtensions(const FSceneViewExtensionContext& Context)
{
	TArray<FSceneViewExtensionRef> Live;
	{
		FRegistry& R = Registry();
		FScopeLock ScopeLock(&R.Lock);
		for (int32 i = 0; i < R.Extensions.Num();)
		{
			TSharedPtr<ISceneViewExtension, ESPMode::ThreadSafe> Extension = R.Extensions[i].Pin();
			if (!Extension.IsValid())
			{
				R.Extensions.RemoveAt(i);
				continue;
			}
			Live.Add(Extension.ToSharedRef());
			++i;
		}
	}
	TArray<FSceneViewExtensionRef> Active;
	for (const FSceneViewExtensionRef& Extension : Live)
	{
		if (Extension->IsActiveThisFrame(Context))
		{
			Active.Add(Extension);
		}
	}
	Active.StableSort([](const FSceneViewExtensionRef& A, const FSceneViewExtensionRef& B) { return A->GetPriority() > B->GetPriority(); });
	return Active;
}

int32 FSceneViewExtensions::NumRegistered()
{
	FRegistry& R = Registry();
	FScopeLock ScopeLock(&R.Lock);
	int32 Count = 0;
	for (const TWeakPtr<ISceneViewExtension, ESPMode::ThreadSafe>& Extension : R.Extensions)
	{
		Count += Extension.IsValid() ? 1 : 0;
	}
	return Count;
}
