// The copy of the side-by-side eyes to the back buffer: quad-buffer slices, the ordinary window,
// the beam-splitter pre-mirror and the test pattern.
#include "Rendering/RenderGraph.h"
#include "RendererModule.h"
#include "Stereo/VornicStereoCamera.h"

#include <gtest/gtest.h>

using namespace VornicStereo;

namespace
{
	// Each source pixel holds its own coordinates, so a copied pixel tells where it came from.
	FRDGTextureRef MakeSource(FRDGBuilder& Graph, int32 Width, int32 Height)
	{
		// 32-bit float channels hold the coordinates exactly, which lets SourceColumn compare
		// without a tolerance. The constant 0.5 in blue marks a pixel as coming from the source.
		FRDGTextureRef Source = Graph.CreateTexture(
			FRDGTextureDesc::Create2D(FIntPoint(Width, Height), PF_A32B32G32R32F, FClearValueBinding::Black, ETextureCreateFlags::ShaderResource),
			TEXT("Views"));
		for (int32 Y = 0; Y < Height; ++Y)
		{
			for (int32 X = 0; X < Width; ++X)
			{
				Source->SetPixel(X, Y, FLinearColor(float(X), float(Y), 0.5f, 1.f));
			}
		}
		return Source;
	}

	// Slices 0 makes a plain 2D texture and 1 or more makes an array, so a one-slice array can be
	// told from an ordinary window. The grey clear colour has blue 0.25, so SourceColumn reports
	// pixels that were not drawn as -1.
	FRDGTextureRef MakeBackBuffer(FRDGBuilder& Graph, int32 Width, int32 Height, int32 Slices)
	{
		const FClearValueBinding Grey(FLinearColor(0.25f, 0.25f, 0.25f, 1.f));
		const FRDGTextureDesc Desc = Slices > 0
			? FRDGTextureDesc::Create2DArray(FIntPoint(Width, Height), PF_A32B32G32R32F, Grey, ETextureCreateFlags::RenderTargetable, uint16(Slices))
			: FRDGTextureDesc::Create2D(FIntPoint(Width, Height), PF_A32B32G32R32F, Grey, ETextureCreateFlags::RenderTargetable);
		return Graph.CreateTexture(Desc, TEXT("BackBuffer"));
	}

	// The source column that back-buffer pixel (X, Y) of Slice came from; -1 when it is not a source pixel.
	int32 SourceColumn(FRDGTextureRef BackBuffer, int32 X, int32 Y, int32 Slice)
	{
		const FLinearColor C = BackBuffer->GetPixel(X, Y, Slice);
		// Green must equal Y because the copy never moves a pixel up or down. A pixel from source
		// column 15, row 2 holds red 15 and green 2, and is accepted only in row 2.
		if (C.B != 0.5f || C.G != float(Y))
		{
			return -1;
		}
		return int32(C.R);
	}

	class FStereoMirrorPassTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// The render graph draws on the rendering device: an off-screen one for these tests.
			if (!FRendererModule::IsRunning() && !(FRendererModule::CanOpenHeadlessDevice() && FRendererModule::Start(FRendererStartOptions())))
			{
				// The skip returns from SetUp and the test body does not run; TearDown still
				// resets the settings.
				GTEST_SKIP() << "No EGL device can be opened in this environment";
			}
			ResetSettings();
		}
		void TearDown() override { ResetSettings(); }
		FVornicStereoCamera Device;
	};

	const FLinearColor White(1.f, 1.f, 1.f, 1.f);
}

TEST_F(FStereoMirrorPassTest, EachEyeGoesToItsSliceOrTheWindowShowsTheFirstEye)
{
	struct FCase
	{
		int32 Slices;
		bool bMirror;
		EVornicStereoMirroredPanel Panel;
		bool bMirrorSlice0;
		bool bMirrorSlice1;
	};
	using EP = EVornicStereoMirroredPanel;
	const FCase Cases[] = {
		{2, false, EP::Left, false, false},
		{2, true, EP::Left, true, false},
		{2, true, EP::Right, false, true},
		// An ordinary window shows the first eye only, so a right-panel mirror changes nothing.
		{0, true, EP::Right, false, false},
		{0, true, EP::Left, true, false},
		{1, false, EP::Left, false, false},
	};
	constexpr int32 Eye = 12;
	constexpr int32 Height = 5;
	for (const FCase& Case : Cases)
	{
		// Set anew for each case, since the globals keep the values of the case before.
		GMirrorDoneByViewer = Case.bMirror;
		GMirroredPanel = Case.Panel;
		FRDGBuilder Graph;
		// Both eyes lie side by side, so the source is twice as wide as the back buffer: columns 0
		// to 11 are the first eye, 12 to 23 the second.
		FRDGTextureRef Source = MakeSource(Graph, 2 * Eye, Height);
		FRDGTextureRef Back = MakeBackBuffer(Graph, Eye, Height, Case.Slices);
		Device.RenderTexture_RenderThread(Graph, Back, Source, FVector2D(Eye, Height));
		Graph.Execute();

		// An array with a single slice is treated like the ordinary window: only slice 0 is
		// checked, and it holds the first eye.
		const bool bQuad = Case.Slices >= 2;
		for (int32 Slice = 0; Slice < (bQuad ? 2 : 1); ++Slice)
		{
			const bool bMirrored = Slice == 0 ? Case.bMirrorSlice0 : Case.bMirrorSlice1;
			for (int32 Y = 0; Y < Height; ++Y)
			{
				for (int32 X = 0; X < Eye; ++X)
				{
					// Slice * Eye is where the eye begins in the source. For slice 1, X = 0
					// expects column 12 when upright and 12 + 11 = 23 when mirrored.
					const int32 Expected = Slice * Eye + (bMirrored ? Eye - 1 - X : X);
					ASSERT_EQ(SourceColumn(Back, X, Y, Slice), Expected)
						<< "slices " << Case.Slices << " slice " << Slice << " x " << X << " y " << Y;
				}
			}
		}
		// A plain texture has no slices but is reported as 1.
		EXPECT_EQ(Device.GetLastPresentedSlices(), Case.Slices > 0 ? Case.Slices : 1);
	}
}

TEST_F(FStereoMirrorPassTest, SmallBackBufferReceivesTheTopLeftOfEachEye)
{
	FRDGBuilder Graph;
	// The source is 20 wide, so each eye is 10 wide, while the back buffer has room for only 4 x 3
	// pixels.
	FRDGTextureRef Source = MakeSource(Graph, 20, 8);
	FRDGTextureRef Back = MakeBackBuffer(Graph, 4, 3, 2);
	GMirrorDoneByViewer = true;
	GMirroredPanel = EVornicStereoMirroredPanel::Right;
	Device.RenderTexture_RenderThread(Graph, Back, Source, FVector2D(4, 3));
	Graph.Execute();
	for (int32 Y = 0; Y < 3; ++Y)
	{
		for (int32 X = 0; X < 4; ++X)
		{
			// The first eye is upright, so its columns arrive unchanged from the left edge.
			EXPECT_EQ(SourceColumn(Back, X, Y, 0), X);
			// The second eye starts at the middle of the source; its region is mirrored.
			EXPECT_EQ(SourceColumn(Back, X, Y, 1), 10 + 3 - X);
		}
	}
}

TEST_F(FStereoMirrorPassTest, TestPatternShowsTheFieldColourAndTheLetterL)
{
	constexpr int32 W = 100;
	constexpr int32 H = 100;
	GShowTestPattern = true;
	// The L spans columns 36 to 63 and rows 25 to 74, centred in 100 x 100, with its foot at the
	// bottom because Y grows downwards. The upright bar is on the left only, so a mirrored L
	// cannot pass for an upright one.
	auto IsOnL = [](int32 X, int32 Y) { return (X >= 36 && X < 45 && Y >= 25 && Y < 75) || (X >= 36 && X < 64 && Y >= 66 && Y < 75); };

	// Ordinary window: one blue field with an upright L.
	{
		FRDGBuilder Graph;
		FRDGTextureRef Back = MakeBackBuffer(Graph, W, H, 0);
		// The source colours do not show up in the pattern, but a source of valid size is still
		// passed, because a missing or too narrow one draws nothing.
		Device.RenderTexture_RenderThread(Graph, Back, MakeSource(Graph, 2 * W, H), FVector2D(W, H));
		Graph.Execute();
		for (int32 Y = 0; Y < H; ++Y)
		{
			for (int32 X = 0; X < W; ++X)
			{
				const FLinearColor Expected = IsOnL(X, Y) ? White : FLinearColor(0.f, 0.f, 0.8f, 1.f);
				ASSERT_EQ(Back->GetPixel(X, Y), Expected) << X << "," << Y;
			}
		}
	}

	// Quad buffer with the first eye pre-mirrored: the red field's L is reversed, the green one upright.
	GMirrorDoneByViewer = true;
	// The reversed L is looked up at W - 1 - X: the upright bar, columns 36 to 44, appears at
	// columns 55 to 63 of slice 0.
	GMirroredPanel = EVornicStereoMirroredPanel::Left;
	FRDGBuilder Graph;
	FRDGTextureRef Back = MakeBackBuffer(Graph, W, H, 2);
	Device.RenderTexture_RenderThread(Graph, Back, MakeSource(Graph, 2 * W, H), FVector2D(W, H));
	Graph.Execute();
	for (int32 Y = 0; Y < H; ++Y)
	{
		for (int32 X = 0; X < W; ++X)
		{
			ASSERT_EQ(Back->GetPixel(X, Y, 0), IsOnL(W - 1 - X, Y) ? White : FLinearColor(1.f, 0.f, 0.f, 1.f)) << X << "," << Y;
			ASSERT_EQ(Back->GetPixel(X, Y, 1), IsOnL(X, Y) ? White : FLinearColor(0.f, 0.7f, 0.f, 1.f)) << X << "," << Y;
		}
	}
}

TEST_F(FStereoMirrorPassTest, NothingIsDrawnWithoutInputsOrForANarrowSource)
{
	FRDGBuilder Graph;
	FRDGTextureRef Back = MakeBackBuffer(Graph, 8, 4, 2);
	// A source one pixel wide leaves no whole column for each eye. The calls after it leave out
	// the source, then the back buffer, then the source's height; all four share one graph, so the
	// single check on pass names covers them together.
	Device.RenderTexture_RenderThread(Graph, Back, MakeSource(Graph, 1, 4), FVector2D(8, 4));
	Device.RenderTexture_RenderThread(Graph, Back, nullptr, FVector2D(8, 4));
	Device.RenderTexture_RenderThread(Graph, nullptr, MakeSource(Graph, 16, 4), FVector2D(8, 4));
	Device.RenderTexture_RenderThread(Graph, Back, MakeSource(Graph, 16, 0), FVector2D(8, 4));
	EXPECT_TRUE(Graph.GetPassNames().IsEmpty());
	Graph.Execute();
	// The back buffer still has its grey clear colour, here in the second slice, after the graph
	// has run.
	EXPECT_EQ(Back->GetPixel(0, 0, 1), FLinearColor(0.25f, 0.25f, 0.25f, 1.f));
}

TEST_F(FStereoMirrorPassTest, MirroredTexturesAreMadeAtTheEyeSizeInTheBackBufferFormat)
{
	GMirrorDoneByViewer = true;
	FRDGBuilder Graph;
	FRDGTextureRef Back = MakeBackBuffer(Graph, 6, 3, 2);
	Device.RenderTexture_RenderThread(Graph, Back, MakeSource(Graph, 12, 3), FVector2D(6, 3));
	const TArray<FString> Passes = Graph.GetPassNames();
	// The names are read before Execute. Two slices with one mirrored eye take three passes, and
	// the mirror pass has to be first because slice 0 shows its result.
	ASSERT_EQ(Passes.Num(), 3);
	EXPECT_EQ(Passes[0], TEXT("VornicStereoMirror"));
	Graph.Execute();
	// The eye is 6 wide, so the first pixel of the mirrored slice comes from column 5.
	EXPECT_EQ(SourceColumn(Back, 0, 0, 0), 5);
}
