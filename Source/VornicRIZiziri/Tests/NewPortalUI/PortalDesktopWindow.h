// A desktop window for the game viewport's window in off-screen tests: where it is, its size, the
// cursor on the desktop and whether the desktop frames it are set by the test, and the moves asked of
// it are recorded (and made). FPortalDesktopWindowScope makes the given viewport the engine's game
// viewport and gives its window this desktop window, for the life of the scope.
#pragma once

#include "Engine/Engine.h"
#include "Engine/GameViewportClient.h"
#include "Engine/WindowMode.h"
#include "GenericPlatform/GenericWindow.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWindowChrome.h"
#include "Widgets/SWindow.h"

namespace VornicNewPortalTests
{
	class FPortalDesktopWindow : public FGenericWindow
	{
	public:
		FIntPoint GetPosition() const override { return Position; }
		FIntPoint GetSize() const override { return Size; }
		FIntPoint GetRestoredSize() const override { return RestoredSize; }
		void MoveWindowTo(int32 X, int32 Y) override
		{
			Moves.Add(FIntPoint(X, Y));
			Position = FIntPoint(X, Y);
		}
		bool HasOSWindowBorder() const override { return bBorder; }
		FIntPoint GetCursorPosition() const override { return Cursor; }

		FIntPoint Position = FIntPoint(200, 100);
		FIntPoint Size = FIntPoint(800, 600);
		FIntPoint RestoredSize = FIntPoint(800, 600);
		FIntPoint Cursor = FIntPoint(0, 0);
		// A window started without decorations unless told otherwise.
		bool bBorder = false;
		TArray<FIntPoint> Moves;
	};

	class FPortalDesktopWindowScope
	{
	public:
		explicit FPortalDesktopWindowScope(UGameViewportClient* Viewport) : Desk(MakeShared<FPortalDesktopWindow>())
		{
			SavedViewport = GEngine ? GEngine->GameViewport : nullptr;
			if (GEngine)
			{
				GEngine->GameViewport = Viewport;
			}
			Window = Viewport ? Viewport->GetWindow() : nullptr;
			if (Window)
			{
				Window->SetNativeWindow(Desk);
			}
			FVornicNewPortalWindowChrome::RefreshTitleBarWidgets();
		}
		~FPortalDesktopWindowScope()
		{
			if (Window)
			{
				Window->SetNativeWindow(nullptr);
				Window->Restore();
			}
			FWindowMode::Set(EWindowMode::Windowed);
			if (GEngine)
			{
				GEngine->GameViewport = SavedViewport;
			}
			FVornicNewPortalWindowChrome::RefreshTitleBarWidgets();
		}
		FPortalDesktopWindowScope(const FPortalDesktopWindowScope&) = delete;
		FPortalDesktopWindowScope& operator=(const FPortalDesktopWindowScope&) = delete;

		TSharedRef<FPortalDesktopWindow> Desk;
		TSharedPtr<SWindow> Window;

	private:
		UGameViewportClient* SavedViewport = nullptr;
	};
}
