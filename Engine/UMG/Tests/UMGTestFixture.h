// A Slate application and a game world with a viewport client of 400 x 300, and the helpers that
// read widgets' painted rectangles and click through the application.
#pragma once

#include "Blueprint/UserWidget.h"
#include "Engine/GameInstance.h"
#include "Engine/GameViewportClient.h"
#include "Engine/World.h"
#include "Framework/Application/SlateApplication.h"
#include "Tests/EngineTestFixture.h"
#include "UMGTestWidgets.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <memory>

class FUMGViewportTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		FSlateApplication::Create();
		FTestWorld::FOptions Options;
		Options.bScanContent = false;
		Test = std::make_unique<FTestWorld>(Options);
		UGameInstance* GameInstance = Test->GetGameInstance();
		Viewport = NewObject<UGameViewportClient>(GameInstance);
		Viewport->Init(*GameInstance->GetWorldContext(), GameInstance);
		Viewport->SetViewportSize(FVector2D(400, 300));
	}
	void TearDown() override
	{
		Test.reset();
		FSlateApplication::Shutdown();
	}

	UWorld* World() const { return Test->GetWorld(); }
	static void TickSlate() { FSlateApplication::Get().Tick(0.016f); }
	UTestFormWidget* MakeForm() const { return CreateWidget<UTestFormWidget>(World(), UTestFormWidget::StaticClass()); }

	static FSlateRect Rect(const UWidget* W)
	{
		const FGeometry& G = W->GetCachedGeometry();
		return FSlateRect::FromPointAndExtent(G.GetAbsolutePosition(), G.GetAbsoluteSize());
	}
	static FVector2D Centre(const UWidget* W) { return W->GetCachedGeometry().GetAbsolutePositionAtCoordinates(FVector2D(0.5, 0.5)); }
	static void Click(FVector2D At)
	{
		FSlateApplication& App = FSlateApplication::Get();
		App.ProcessMouseMoveEvent(FPointerEvent(0, At));
		App.ProcessMouseButtonDownEvent(FPointerEvent(0, At, EKeys::LeftMouseButton));
		App.ProcessMouseButtonUpEvent(FPointerEvent(0, At, EKeys::LeftMouseButton));
	}

	std::unique_ptr<FTestWorld> Test;
	UGameViewportClient* Viewport = nullptr;
};
