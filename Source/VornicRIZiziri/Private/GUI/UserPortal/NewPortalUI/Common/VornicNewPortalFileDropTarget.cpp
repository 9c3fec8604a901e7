/*
 * Accepts files dragged from the operating system onto the game viewport. A full-size Slate target
 * appears during such a drag, shows whether the files are supported and takes the drop, while an
 * input preprocessor takes a mouse release that ends an accepted drag before widgets see it. Both
 * decide through Accepts and report through the OnFilesDropped event. EnsureInstalled puts both in
 * place and has to run before drops can arrive.
 */
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalFileDropTarget.h"

#include "Engine/Engine.h"
#include "Engine/GameViewportClient.h"
#include "Framework/Application/IInputProcessor.h"
#include "Framework/Application/SlateApplication.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "Input/DragAndDrop.h"
#include "Managers/VornicVRPackageManager.h"
#include "System/VornicRIZiziriGlobals.h"
#include "Widgets/Layout/SBorder.h"
#include "Widgets/SCompoundWidget.h"
#include "Widgets/SOverlay.h"
#include "Widgets/Text/STextBlock.h"

namespace VornicNewPortalFileDropImpl
{
	// A static inside the function exists from its first use, whatever the order of static
	// initialization. The reference lets SetDropAllowedQuery replace the stored function.
	TFunction<bool()>& DropAllowedQuery()
	{
		static TFunction<bool()> Query;
		return Query;
	}

	bool DropsAllowed()
	{
		const TFunction<bool()>& Query = DropAllowedQuery();
		// With no query set, drops are allowed.
		return !Query || Query();
	}

	// The drag the application holds when it comes from the operating system, else null.
	TSharedPtr<FExternalDragOperation> CurrentExternalDrag()
	{
		if (!FSlateApplication::IsInitialized())
		{
			return nullptr;
		}
		const TSharedPtr<FDragDropOperation> Operation = FSlateApplication::Get().GetDragDroppingContent();
		return Operation && Operation->IsOfType<FExternalDragOperation>() ? StaticCastSharedPtr<FExternalDragOperation>(Operation) : nullptr;
	}

	// A null operation or a drag without files, such as dragged text, is refused before the file
	// list is looked at.
	bool Accepts(const TSharedPtr<FExternalDragOperation>& Operation)
	{
		return Operation && Operation->HasFiles() && FVornicNewPortalFileDrop::AcceptsFiles(Operation->GetFiles());
	}

	// Its visibility, text, colour and brushes are attributes that Slate evaluates again, so the
	// look follows the current drag without any drag-enter or drag-leave handling.
	class SVornicNewPortalFileDropTarget : public SCompoundWidget
	{
	public:
		SLATE_BEGIN_ARGS(SVornicNewPortalFileDropTarget) {}
		SLATE_END_ARGS()

		void Construct(const FArguments&)
		{
			// Both texts are looked up once and copied into the lambda below, so a change of
			// language shows only in a target built later.
			const FString DropText = VornicNewPortalLoc(TEXT("DropToAddModel"), TEXT("Drop to add model"));
			const FString RejectText = VornicNewPortalLoc(TEXT("FileNotSupported"), TEXT("File not supported"));
			Tag = TEXT("PortalFileDropTarget");
			// A hidden widget takes no hits, so the screens beneath keep their input until a drag
			// with files begins. Unsupported files make it visible too, for the reject text; where
			// drops are not allowed it stays hidden.
			SetVisibility(TAttribute<EVisibility>::CreateLambda([]()
			{
				const TSharedPtr<FExternalDragOperation> Drag = CurrentExternalDrag();
				return Drag && Drag->HasFiles() && DropsAllowed() ? EVisibility::Visible : EVisibility::Hidden;
			}));
			TSharedRef<STextBlock> Label = SNew(STextBlock);
			Label->SetText(TAttribute<FText>::CreateLambda([DropText, RejectText]()
			{
				return FText::FromString(Accepts(CurrentExternalDrag()) ? DropText : RejectText);
			}));
			Label->SetFont(FVornicNewPortalStyle::Font(16.f, TEXT("Bold")));
			Label->SetColorAndOpacity(TAttribute<FSlateColor>::CreateLambda([]()
			{
				return FSlateColor(Accepts(CurrentExternalDrag()) ? FVornicNewPortalStyle::Accent() : FVornicNewPortalStyle::Red());
			}));
			Label->Tag = TEXT("PortalFileDropText");
			TSharedRef<SBorder> Frame = SNew(SBorder);
			// The border gets a pointer to the brush, not a copy, so the brushes are statics that
			// outlive the widget.
			Frame->SetBorderImage(TAttribute<const FSlateBrush*>::CreateLambda([]() { return Accepts(CurrentExternalDrag()) ? &FrameBrush() : &RejectFrameBrush(); }));
			TSharedRef<SBorder> Plate = SNew(SBorder);
			Plate->SetPadding(FMargin(28.f, 18.f, 28.f, 18.f));
			Plate->SetBorderImage(TAttribute<const FSlateBrush*>::CreateLambda([]() { return Accepts(CurrentExternalDrag()) ? &PlateBrush() : &RejectPlateBrush(); }));
			Plate->SetContent(Label);
			TSharedRef<SOverlay> Layers = SNew(SOverlay);
			Layers->AddSlot()[Frame];
			Layers->AddSlot().HAlign(HAlign_Center).VAlign(VAlign_Center)[Plate];
			ChildSlot[Layers];
		}

		FReply OnDragOver(const FGeometry&, const FDragDropEvent& Event) override
		{
			return Accepts(Event.GetOperationAs<FExternalDragOperation>()) ? FReply::Handled() : FReply::Unhandled();
		}

		FReply OnDrop(const FGeometry&, const FDragDropEvent& Event) override
		{
			const TSharedPtr<FExternalDragOperation> Operation = Event.GetOperationAs<FExternalDragOperation>();
			if (!Accepts(Operation))
			{
				return FReply::Unhandled();
			}
			const TArray<FString> Files = Operation->GetFiles();
			// Passes on the full list, including files that are not supported.
			FVornicNewPortalFileDrop::OnFilesDropped().Broadcast(Files);
			return FReply::Handled();
		}

	private:
		// Made once, from the colours of the first construction.
		static const FSlateBrush& FrameBrush()
		{
			static const FSlateBrush Brush = FVornicNewPortalStyle::RoundedBox(FVornicNewPortalStyle::AccentA(0.06f), 0.f, FVornicNewPortalStyle::Accent(), 3.f);
			return Brush;
		}
		static const FSlateBrush& PlateBrush()
		{
			static const FSlateBrush Brush =
				FVornicNewPortalStyle::RoundedBox(FVornicNewPortalStyle::Surface(), 14.f, FVornicNewPortalStyle::AccentA(0.6f), 1.f);
			return Brush;
		}
		static const FSlateBrush& RejectFrameBrush()
		{
			static const FSlateBrush Brush = FVornicNewPortalStyle::RoundedBox(FVornicNewPortalStyle::RedA(0.08f), 0.f, FVornicNewPortalStyle::Red(), 3.f);
			return Brush;
		}
		static const FSlateBrush& RejectPlateBrush()
		{
			static const FSlateBrush Brush =
				FVornicNewPortalStyle::RoundedBox(FVornicNewPortalStyle::Surface(), 14.f, FVornicNewPortalStyle::RedA(0.7f), 1.f);
			return Brush;
		}
	};

	// Takes a release of an accepted file drag that the target did not receive.
	class FVornicExternalFileDropCatcher : public IInputProcessor
	{
	public:
		void Tick(const float, FSlateApplication&, TSharedRef<ICursor>) override {}
		// Preprocessors run before the event is routed to widgets. Returning false lets an
		// ordinary release go on to them; returning true consumes it, so the same drop is not
		// reported a second time by OnDrop.
		bool HandleMouseButtonUpEvent(FSlateApplication& App, const FPointerEvent&) override
		{
			const TSharedPtr<FExternalDragOperation> Drag = CurrentExternalDrag();
			if (!Accepts(Drag))
			{
				return false;
			}
			const TArray<FString> Files = Drag->GetFiles();
			// The drag ends before the broadcast, so listeners run with no drag held and the
			// target, whose visibility depends on it, is hidden again.
			App.CancelDragDrop();
			FVornicNewPortalFileDrop::OnFilesDropped().Broadcast(Files);
			return true;
		}
		const TCHAR* GetDebugName() const override { return TEXT("VornicExternalFileDropCatcher"); }
	};

	// State kept between calls of EnsureInstalled. The viewport is held weakly, so one that has
	// been destroyed no longer matches and leads to a new target.
	TSharedPtr<SVornicNewPortalFileDropTarget> GVornicFileDropTarget;
	TWeakObjectPtr<UGameViewportClient> GVornicFileDropTargetViewport;
	TSharedPtr<FVornicExternalFileDropCatcher> GVornicExternalDropCatcher;
}

FVornicFilesDropped& FVornicNewPortalFileDrop::OnFilesDropped()
{
	static FVornicFilesDropped Event;
	return Event;
}

void FVornicNewPortalFileDrop::SetDropAllowedQuery(TFunction<bool()> Query)
{
	VornicNewPortalFileDropImpl::DropAllowedQuery() = MoveTemp(Query);
}

bool FVornicNewPortalFileDrop::IsSupportedFile(const FString& Path)
{
	return FVornicVRPackageManager::IsVRPackage(Path) || FVornicVRPackageManager::IsEnterpriseVRPackage(Path);
}

// One supported file is enough: a list of one package and one text file is accepted as a whole, so
// listeners have to sort it with IsSupportedFile. The allowed query is asked here as well, which
// covers both ways a drop can arrive.
bool FVornicNewPortalFileDrop::AcceptsFiles(const TArray<FString>& Files)
{
	if (Files.IsEmpty() || !VornicNewPortalFileDropImpl::DropsAllowed())
	{
		return false;
	}
	return Files.ContainsByPredicate([](const FString& Path) { return IsSupportedFile(Path); });
}

void FVornicNewPortalFileDrop::EnsureInstalled()
{
	EnsureInstalled(GEngine ? GEngine->GameViewport : nullptr);
}

// Can be called repeatedly: the same viewport gets no second target. Does nothing on mobile, in
// the VR shell, without a viewport or before Slate is initialized, so a later call can still
// install.
void FVornicNewPortalFileDrop::EnsureInstalled(UGameViewportClient* Viewport)
{
	using namespace VornicNewPortalFileDropImpl;
	if (FVornicNewPortalStyle::IsMobilePlatform() || FVornicNewPortalStyle::IsVRShell() || !Viewport || !FSlateApplication::IsInitialized())
	{
		return;
	}
	if (!GVornicFileDropTarget || GVornicFileDropTargetViewport.Get() != Viewport)
	{
		GVornicFileDropTarget = SNew(SVornicNewPortalFileDropTarget);
		// The second argument is the Z order, which places the target above viewport content with
		// lower values.
		Viewport->AddViewportWidgetContent(GVornicFileDropTarget.ToSharedRef(), 1001);
		GVornicFileDropTargetViewport = Viewport;
	}
	// Registered with the application rather than the viewport, so a change of viewport needs no
	// second catcher.
	if (!GVornicExternalDropCatcher)
	{
		GVornicExternalDropCatcher = MakeShared<FVornicExternalFileDropCatcher>();
		FSlateApplication::Get().RegisterInputPreProcessor(GVornicExternalDropCatcher);
	}
}
