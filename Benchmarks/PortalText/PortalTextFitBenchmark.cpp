// The portal's text fitting: one pass over the 1,000 card names of a laid-out library grid (each
// looked at again, shrunk a step where it overflows), against measuring the same 1,000 texts once
// with the font measure service. The fitting pass should stay within 1.5 times the measuring.
#include "Engine/GameInstance.h"
#include "Engine/GameViewportClient.h"
#include "Engine/World.h"
#include "Fonts/FontMeasure.h"
#include "Framework/Application/SlateApplication.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopModelGrid.h"
#include "Rendering/SlateRenderer.h"
#include "Tests/EngineTestFixture.h"
#include "UObject/UObjectGlobals.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
	constexpr int32 NumTexts = 1000;

	FString NameOf(int32 Index)
	{
		// Every third name is too long for its card.
		return Index % 3 == 0 ? FString::Printf(TEXT("Quarterly maintenance walkthrough of compressor station %d"), Index)
							  : FString::Printf(TEXT("Model %d"), Index);
	}

	// A world with a 1600 x 1000 viewport showing a grid of the 1,000 items, laid out once.
	class FPortalGridPage
	{
	public:
		FPortalGridPage()
		{
			FSlateApplication::Create();
			FTestWorld::FOptions Options;
			Options.bScanContent = false;
			World = std::make_unique<FTestWorld>(Options);
			UGameInstance* GameInstance = World->GetGameInstance();
			Viewport = NewObject<UGameViewportClient>(GameInstance);
			Viewport->Init(*GameInstance->GetWorldContext(), GameInstance);
			Viewport->SetViewportSize(FVector2D(1600, 1000));
			Grid = CreateWidget<UVornicNewPortalDesktopModelGrid>(World->GetWorld(), UVornicNewPortalDesktopModelGrid::StaticClass());
			TArray<FVornicNewPortalItemData> Items;
			for (int32 Index = 0; Index < NumTexts; ++Index)
			{
				FVornicNewPortalItemData& Item = Items.AddDefaulted_GetRef();
				Item.Guid = FString::Printf(TEXT("item-%d"), Index);
				Item.Name = NameOf(Index);
			}
			Grid->SetItems(Items, false, FString());
			Grid->AddToViewport();
			FSlateApplication::Get().Tick(0.016f);
		}
		~FPortalGridPage()
		{
			World.reset();
			FSlateApplication::Shutdown();
		}

		std::unique_ptr<FTestWorld> World;
		UGameViewportClient* Viewport = nullptr;
		UVornicNewPortalDesktopModelGrid* Grid = nullptr;
	};

	FPortalGridPage& Page()
	{
		static FPortalGridPage Shared;
		return Shared;
	}
}

static void BM_PortalFitThousandTexts(benchmark::State& State)
{
	UVornicNewPortalDesktopModelGrid* Grid = Page().Grid;
	for (auto _ : State)
	{
		Grid->InvalidateFitTexts();
		Grid->ProcessFitTexts();
	}
	State.SetItemsProcessed(State.iterations() * NumTexts);
}

static void BM_MeasureThousandTextsOnce(benchmark::State& State)
{
	Page();
	const TSharedRef<FSlateFontMeasure> Measure = FSlateApplication::Get().GetRenderer()->GetFontMeasureService();
	const FSlateFontInfo Font = FVornicNewPortalStyle::Font(13.f, TEXT("Bold"));
	TArray<FString> Texts;
	for (int32 Index = 0; Index < NumTexts; ++Index)
	{
		Texts.Add(NameOf(Index));
	}
	for (auto _ : State)
	{
		double Total = 0.0;
		for (const FString& Text : Texts)
		{
			Total += Measure->Measure(Text, Font).X;
		}
		benchmark::DoNotOptimize(Total);
	}
	State.SetItemsProcessed(State.iterations() * NumTexts);
}

BENCHMARK(BM_PortalFitThousandTexts)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeasureThousandTextsOnce)->Unit(benchmark::kMicrosecond);
