// The application-wide input pre-processor that opens and closes the desktop shell on a middle click.
#pragma once

#include "CoreMinimal.h"
#include "Framework/Application/IInputProcessor.h"
#include "UObject/WeakObjectPtr.h"

class UVornicSceneUIRoot;

class VORNICRIZIZIRI_API FVornicSceneUIMiddleMouseToggle : public IInputProcessor
{
public:
	explicit FVornicSceneUIMiddleMouseToggle(UVornicSceneUIRoot* InRoot);

	void Tick(const float DeltaTime, FSlateApplication& SlateApp, TSharedRef<ICursor> Cursor) override;
	// A middle press toggles the shell of a root in the viewport and is kept from every widget.
	bool HandleMouseButtonDownEvent(FSlateApplication& SlateApp, const FPointerEvent& MouseEvent) override;
	const TCHAR* GetDebugName() const override { return TEXT("VornicSceneUIMiddleMouseToggle"); }

private:
	TWeakObjectPtr<UVornicSceneUIRoot> Root;
};
