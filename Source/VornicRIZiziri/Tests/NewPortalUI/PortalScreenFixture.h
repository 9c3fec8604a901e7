// A Slate application and a blank game world whose viewport is 1600 x 1000, for the portal's widgets:
// the desktop root is made, laid out and shown there, and input reaches it through the UI
// application as a user's would (FWidgetAutomation).
#pragma once

#include "Blueprint/UserWidget.h"
#include "Engine/GameInstance.h"
#include "Engine/GameViewportClient.h"
#include "Engine/World.h"
#include "Framework/Application/SlateApplication.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopRoot.h"
#include "Slate/WidgetAutomation.h"
#include "UObject/UObjectGlobals.h"
#include "Tests/EngineTestFixture.h"
#include "../System/VornicSystemTestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

namespace VornicNewPortalTests
{
	class FPortalScreenTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// The user settings the tests write (favourites) go to the program's private folders.
			VornicSystemTests::PrivateRoot();
			FSlateApplication::Create();
			FTestWorld::FOptions Options;
			Options.bScanContent = false;
			Test = std::make_unique<FTestWorld>(Options);
			UGameInstance* GameInstance = Test->GetGameInstance();
			Viewport = NewObject<UGameViewportClient>(GameInstance);
			Viewport->Init(*GameInstance->GetWorldContext(), GameInstance);
			Viewport->SetViewportSize(FVector2D(1600, 1000));
			FVornicNewPortalStyle::SetFeatureSwitches(true, true, true);
			FVornicNewPortalStyle::SetCollaborationReachable(true);
			SavedFontScale = FVornicNewPortalStyle::GetUserFontScale();
			bSavedLightMode = FVornicNewPortalStyle::IsLightMode();
		}
		void TearDown() override
		{
			Test.reset();
			FSlateApplication::Shutdown();
			// A setting applied by a test (the font scale, the theme) does not reach the next test.
			FVornicNewPortalStyle::SetUserFontScale(SavedFontScale);
			FVornicNewPortalStyle::SetLightMode(bSavedLightMode);
		}

		UWorld* World() const { return Test->GetWorld(); }
		// A root made in the world; laid out (not shown) unless Show is called.
		UVornicNewPortalDesktopRoot* MakeRoot(bool bDemo = false) const
		{
			UVornicNewPortalDesktopRoot* Root = CreateWidget<UVornicNewPortalDesktopRoot>(World(), UVornicNewPortalDesktopRoot::StaticClass());
			if (Root && bDemo)
			{
				Root->FillDemoData();
			}
			if (Root)
			{
				Root->EnsureLayoutBuilt();
			}
			return Root;
		}
		// Puts the root in the viewport and lays the window out.
		void Show(UVornicNewPortalDesktopRoot* Root) const
		{
			ASSERT_TRUE(Root->AddToViewport());
			TickSlate();
		}
		static void TickSlate() { FSlateApplication::Get().Tick(0.016f); }
		// Game frames: timers run on the world's clock.
		void TickFor(float Seconds) const { Test->TickFor(Seconds, 0.05f); }

		std::unique_ptr<FTestWorld> Test;
		UGameViewportClient* Viewport = nullptr;
		float SavedFontScale = 1.f;
		bool bSavedLightMode = false;
	};
}
