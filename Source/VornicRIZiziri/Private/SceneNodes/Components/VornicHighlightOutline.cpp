#include "SceneNodes/Components/VornicHighlightOutline.h"

#include "Components/PrimitiveComponent.h"
#include "HAL/IConsoleManager.h"
#include "UObject/WeakObjectPtr.h"

namespace
{
	TAutoConsoleVariable<int32> CVarForceVROutline(TEXT("vornic.Highlight.ForceVROutline"), 0,
		TEXT("1 = draw the highlight halo with the standalone-headset highlight canvas (camera-facing quads running the\n"
			 "outline code in the translucency pass) instead of the outline post-process - to try the headset look on\n"
			 "desktop. 0 = the post-process (desktops, phones). Headsets always use the canvas."));

	// Game thread only: mesh components and the game state's tick use it.
	TArray<TWeakObjectPtr<UPrimitiveComponent>>& Register()
	{
		static TArray<TWeakObjectPtr<UPrimitiveComponent>> Entries;
		return Entries;
	}

	bool IsStillHighlighted(const UPrimitiveComponent* Component)
	{
		return IsValid(Component) && Component->IsRegistered() && Component->bRenderCustomDepth
			&& Component->CustomDepthStencilValue >= 1 && Component->CustomDepthStencilValue <= 90;
	}
}

void FVornicHighlightOutline::NoteHighlighted(UPrimitiveComponent* Component)
{
	if (!Component)
	{
		return;
	}
	const TWeakObjectPtr<UPrimitiveComponent> Entry(Component);
	if (!Register().Contains(Entry))
	{
		Register().Add(Entry);
	}
}

bool FVornicHighlightOutline::AnyHighlighted()
{
	TArray<TWeakObjectPtr<UPrimitiveComponent>>& Entries = Register();
	Entries.RemoveAll([](const TWeakObjectPtr<UPrimitiveComponent>& Entry) { return !IsStillHighlighted(Entry.Get()); });
	return Entries.Num() > 0;
}

void FVornicHighlightOutline::GetHighlighted(TArray<UPrimitiveComponent*>& Out)
{
	Out.Reset();
	if (!AnyHighlighted())
	{
		return;
	}
	for (const TWeakObjectPtr<UPrimitiveComponent>& Entry : Register())
	{
		if (UPrimitiveComponent* Component = Entry.Get())
		{
			Out.Add(Component);
		}
	}
}

bool FVornicHighlightOutline::DrawsCanvas(bool bIsHeadset)
{
	return bIsHeadset || CVarForceVROutline.GetValueOnGameThread() != 0;
}

void FVornicHighlightOutline::Reset()
{
	Register().Reset();
}
