// The splat renderer: the per-view constants and caps from the console variables, and pictures on the
// off-screen renderer checked against a small reference rasteriser written here from the gaussian
// maths alone (project each splat's 3D covariance, add the dilation, evaluate the 2D gaussian at
// every pixel centre, blend back to front). Also the performance sweep's steps and restores.
#include "VornicGaussianSplatComponent.h"
#include "VornicGaussianSplatModule.h"
#include "VornicGaussianSplatRendering.h"
#include "VornicSplatPerfSweep.h"
#include "VornicSplatSettings.h"
#include "VornicSplatViewExtension.h"
#include "UnrealClient.h"

#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "HAL/IConsoleManager.h"
#include "HAL/PlatformProcess.h"
#include "Misc/CoreDelegates.h"
#include "Modules/ModuleManager.h"
#include "RendererTestScene.h"
#include "SceneRendering.h"
#include "Tests/EngineTestFixture.h"
#include "Tests/ScratchFolder.h"
#include "UObject/UObjectGlobals.h"
#include "Tests/GameThreadPump.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>
#include <chrono>
#include <random>
#include <utility>
#include <vector>

namespace VornicSplatViewTests
{
	// Sets console variables for one test and puts their earlier values back.
	class FCVarScope
	{
	public:
		// Records the current value before writing the new one. A failed assertion leaves this
		// function but not the test that called it.
		void Set(const TCHAR* Name, const TCHAR* Value)
		{
			IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(Name);
			ASSERT_NE(Variable, nullptr) << TCHAR_TO_UTF8(Name);
			Saved.emplace_back(Variable, Variable->GetString());
			Variable->Set(Value, ECVF_SetByConsole);
		}
		// Takes the short name and adds the prefix. Other variables, such as t.MaxFPS, go through
		// Set with their full name.
		void Splat(const TCHAR* Name, const TCHAR* Value) { Set(*(FString(TEXT("r.Vornic.Splat.")) + Name), Value); }
		~FCVarScope()
		{
			// Undone newest first, so a variable set twice in one test gets back the value it had
			// before the first change.
			for (auto It = Saved.rbegin(); It != Saved.rend(); ++It)
			{
				It->first->Set(*It->second, ECVF_SetByConsole);
			}
		}

	private:
		std::vector<std::pair<IConsoleVariable*, FString>> Saved;
	};

	// One record of a ".splat" file, in the file's own frame.
	struct FFileSplat
	{
		// A record is 32 bytes: 12 for the position, 12 for the scale, 4 for the colour and 4 for
		// the rotation. WriteSplats depends on this order.
		float Position[3];
		float Scale[3];
		uint8 Color[4];
		// w, x, y, z as (b - 128) / 128.
		uint8 Rotation[4];
	};

	std::string WriteSplats(VornicTests::FScratchFolder& Folder, const std::string& Name, const std::vector<FFileSplat>& Splats)
	{
		// The stream closes when the function returns, so the file is complete by the time a
		// caller opens the returned path.
		std::ofstream Out(Folder.Path(Name), std::ios::binary);
		for (const FFileSplat& S : Splats)
		{
			Out.write(reinterpret_cast<const char*>(S.Position), 12);
			Out.write(reinterpret_cast<const char*>(S.Scale), 12);
			Out.write(reinterpret_cast<const char*>(S.Color), 4);
			Out.write(reinterpret_cast<const char*>(S.Rotation), 4);
		}
		return Folder.Path(Name);
	}

	// Decodes a 16-bit float: 1 sign bit, 5 exponent bits, 10 mantissa bits. 0x3C00 has exponent
	// 15 and mantissa 0, so it gives 1024 * 2^-10 = 1. Exponent 31 gets no special treatment, so
	// the input must be finite.
	double HalfToDouble(uint16 H)
	{
		const int32 Exponent = (H >> 10) & 0x1F;
		const int32 Mantissa = H & 0x3FF;
		const double Sign = (H & 0x8000) ? -1.0 : 1.0;
		if (Exponent == 0)
		{
			// Exponent 0 means a subnormal number, which has no implied leading 1024.
			return Sign * std::ldexp(double(Mantissa), -24);
		}
		return Sign * std::ldexp(double(Mantissa + 1024), Exponent - 25);
	}

	// The reference: the cloud as the reader stores it (engine frame), drawn over black.
	struct FReferencePicture
	{
		int32 W = 0;
		int32 H = 0;
		// Display-referred colour and coverage, premultiplied.
		std::vector<double> R, G, B, A;
	};

	// Turns each splat into a pixel-space centre and an inverse 2x2 covariance, sorts the splats
	// by depth, then blends them one by one. Cutoff is in standard deviations, Dilation in square
	// pixels.
	FReferencePicture Rasterise(const FVornicSplatCloud& Cloud, const FMatrix& LocalToWorld, const FSceneView& View, int32 W, int32 H, double Cutoff, double Dilation)
	{
		FReferencePicture Out;
		Out.W = W;
		Out.H = H;
		Out.R.assign(size_t(W) * H, 0.0);
		Out.G = Out.R;
		Out.B = Out.R;
		Out.A = Out.R;
		const FMatrix WorldToView = View.GetViewMatrix();
		const FMatrix& Projection = View.ProjectionMatrix;
		// The engine multiplies row vectors from the left, so the transform applied first stands
		// first.
		const FMatrix LocalToView = LocalToWorld * WorldToView;

		struct FProjected
		{
			double Depth, X, Y, InvA, InvB, InvC, Opacity;
			double Color[3];
		};
		std::vector<FProjected> Splats;
		for (int32 i = 0; i < Cloud.NumSplats; ++i)
		{
			const FVector4f& PO = Cloud.PositionOpacity[i];
			const FVector V = LocalToView.TransformPosition(FVector(PO.X, PO.Y, PO.Z));
			// Splats behind or almost at the camera are left out because the lines below divide by
			// the depth. Fully transparent ones would add nothing.
			if (V.Z <= 1e-3 || PO.W <= 0.f)
			{
				continue;
			}
			// Pixel position, y growing downwards.
			const double NdcX = Projection.M[0][0] * V.X / V.Z;
			const double NdcY = Projection.M[1][1] * V.Y / V.Z;
			const double Px = (NdcX * 0.5 + 0.5) * W;
			// Normalised y grows upwards and pixel rows grow downwards, hence the subtraction.
			const double Py = (0.5 - NdcY * 0.5) * H;

			// Rotation as stored: four unsigned normalised bytes x, y, z, w.
			const uint32 Packed = Cloud.Rotations[i];
			double Q[4];
			for (int32 k = 0; k < 4; ++k)
			{
				// Maps a byte from 0..255 to -1..1. No byte gives exactly 0 (128 gives about
				// 0.004), so the quaternion is normalised afterwards.
				Q[k] = double((Packed >> (8 * k)) & 0xFF) / 255.0 * 2.0 - 1.0;
			}
			const double Len = std::sqrt(Q[0] * Q[0] + Q[1] * Q[1] + Q[2] * Q[2] + Q[3] * Q[3]);
			const double x = Q[0] / Len, y = Q[1] / Len, z = Q[2] / Len, w = Q[3] / Len;
			double Scale[3];
			const FVornicSplatHalf4& H4 = Cloud.Scales[i];
			const uint16 Halves[3] = {H4.X, H4.Y, H4.Z};
			for (int32 k = 0; k < 3; ++k)
			{
				Scale[k] = HalfToDouble(Halves[k]);
			}
			// Rows are the splat's axes in its local frame.
			const double Axis[3][3] = {
				{1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y)},
				{2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x)},
				{2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)},
			};
			// Each scaled axis carried into view space (row vectors, as the engine's matrices are).
			double ViewAxis[3][3];
			// The view-space covariance is the sum of the outer products of these three scaled
			// axes, so they are all the projection below needs.
			for (int32 a = 0; a < 3; ++a)
			{
				// Transformed as a direction, so the cloud's position does not enter, while any
				// scale in its transform does.
				const FVector Dir = LocalToView.TransformVector(FVector(Axis[a][0] * Scale[a], Axis[a][1] * Scale[a], Axis[a][2] * Scale[a]));
				ViewAxis[a][0] = Dir.X;
				ViewAxis[a][1] = Dir.Y;
				ViewAxis[a][2] = Dir.Z;
			}
			// The pixel offsets of each axis to first order: d(px) = fx (dX / Z - X dZ / Z^2).
			const double Fx = Projection.M[0][0] * W * 0.5;
			const double Fy = Projection.M[1][1] * H * 0.5;
			// The dilation starts both diagonal terms. It gives thin or distant splats a minimum
			// width and keeps the matrix invertible when a splat is seen edge-on.
			double SA = Dilation, SB = 0.0, SC = Dilation;
			for (int32 a = 0; a < 3; ++a)
			{
				const double Dx = Fx * (ViewAxis[a][0] / V.Z - V.X * ViewAxis[a][2] / (V.Z * V.Z));
				// The minus sign matches the flipped pixel rows. Without it the cross term SB
				// would change sign and ellipses would tilt the wrong way.
				const double Dy = -Fy * (ViewAxis[a][1] / V.Z - V.Y * ViewAxis[a][2] / (V.Z * V.Z));
				SA += Dx * Dx;
				SB += Dx * Dy;
				SC += Dy * Dy;
			}
			// The inverse below divides by the determinant, so a degenerate footprint is left out.
			const double Det = SA * SC - SB * SB;
			if (Det <= 0.0)
			{
				continue;
			}
			FProjected P;
			P.Depth = V.Z;
			P.X = Px;
			P.Y = Py;
			// The inverse of a symmetric 2x2 matrix: swap the diagonal, negate the off-diagonal
			// and divide by the determinant.
			P.InvA = SC / Det;
			P.InvB = -SB / Det;
			P.InvC = SA / Det;
			P.Opacity = FMath::Min(1.0, double(PO.W));
			const uint32 Rgb = Cloud.Colors[i];
			for (int32 k = 0; k < 3; ++k)
			{
				// Red is in the lowest byte, then green, then blue.
				P.Color[k] = double((Rgb >> (8 * k)) & 0xFF) / 255.0;
			}
			Splats.push_back(P);
		}
		// Farthest first, as blending over needs it. The stable sort keeps splats of equal depth
		// in the cloud's order, so the reference is repeatable.
		std::stable_sort(Splats.begin(), Splats.end(), [](const FProjected& A, const FProjected& B) { return A.Depth > B.Depth; });
		for (const FProjected& P : Splats)
		{
			// The covariance's own diagonal bounds the ellipse.
			const double InvDet = P.InvA * P.InvC - P.InvB * P.InvB;
			// Dividing by the inverse's determinant recovers the original variances. With a larger
			// variance of 4 and a cutoff of 2.83, the box reaches 2.83 * 2 + 2, about 7.7 pixels.
			// The extra 2 covers rounding.
			const double Reach = Cutoff * std::sqrt(FMath::Max(P.InvC / InvDet, P.InvA / InvDet)) + 2.0;
			// Clamped to the picture. For a splat entirely outside it the first index passes the
			// last, and the loops do nothing.
			const int32 X0 = FMath::Max(0, int32(P.X - Reach));
			const int32 X1 = FMath::Min(W - 1, int32(P.X + Reach));
			const int32 Y0 = FMath::Max(0, int32(P.Y - Reach));
			const int32 Y1 = FMath::Min(H - 1, int32(P.Y + Reach));
			for (int32 Py = Y0; Py <= Y1; ++Py)
			{
				for (int32 Px = X0; Px <= X1; ++Px)
				{
					const double Dx = Px + 0.5 - P.X;
					const double Dy = Py + 0.5 - P.Y;
					// The squared distance in standard deviations, which is compared with the
					// squared cutoff and halved in the exponent.
					const double D2 = P.InvA * Dx * Dx + 2.0 * P.InvB * Dx * Dy + P.InvC * Dy * Dy;
					if (D2 > Cutoff * Cutoff)
					{
						continue;
					}
					const double Alpha = FMath::Min(1.0, P.Opacity * std::exp(-0.5 * D2));
					// The same floor as the default AlphaThreshold. Without it, many faint
					// contributions would build up here that the renderer leaves out.
					if (Alpha < 1.0 / 255.0)
					{
						continue;
					}
					const size_t I = size_t(Py) * W + Px;
					// Over black, with alpha 0.5, a channel of 1 on top of 0.4 becomes 1 * 0.5 +
					// 0.4 * 0.5 = 0.7. The stored colour is already weighted by coverage.
					Out.R[I] = P.Color[0] * Alpha + Out.R[I] * (1.0 - Alpha);
					Out.G[I] = P.Color[1] * Alpha + Out.G[I] * (1.0 - Alpha);
					Out.B[I] = P.Color[2] * Alpha + Out.B[I] * (1.0 - Alpha);
					Out.A[I] = Alpha + Out.A[I] * (1.0 - Alpha);
				}
			}
		}
		return Out;
	}

	// Peak signal to noise ratio of the rendered picture's 8-bit display colour against the reference.
	double Psnr(const FRenderedImage& Image, const FReferencePicture& Reference)
	{
		const TArray<FColor> Bytes = Image.ToColors(true);
		double Sum = 0.0;
		for (int32 i = 0; i < Bytes.Num(); ++i)
		{
			// The reference stays unrounded, so the 8-bit rounding of the rendered picture counts
			// as a small part of the error.
			const double E[3] = {Bytes[i].R - Reference.R[i] * 255.0, Bytes[i].G - Reference.G[i] * 255.0, Bytes[i].B - Reference.B[i] * 255.0};
			Sum += E[0] * E[0] + E[1] * E[1] + E[2] * E[2];
		}
		const double Mse = Sum / (3.0 * Bytes.Num());
		// Identical pictures would divide by zero, so they score 100. For scale, 32 dB is a root
		// mean square error of about 6.4 out of 255.
		return Mse <= 0.0 ? 100.0 : 10.0 * std::log10(255.0 * 255.0 / Mse);
	}

	// The intensity-weighted centre and second moments of one channel of a picture.
	struct FMoments
	{
		double X = 0, Y = 0, XX = 0, XY = 0, YY = 0, Mass = 0;
	};
	template <typename ValueAt>
	FMoments Moments(int32 W, int32 H, ValueAt Value)
	{
		// Two passes, because the second moments are taken about the centre that the first pass
		// finds. The picture must not be empty, as everything is divided by the total mass.
		FMoments M;
		for (int32 y = 0; y < H; ++y)
		{
			for (int32 x = 0; x < W; ++x)
			{
				const double V = Value(x, y);
				M.Mass += V;
				M.X += V * (x + 0.5);
				M.Y += V * (y + 0.5);
			}
		}
		M.X /= M.Mass;
		M.Y /= M.Mass;
		for (int32 y = 0; y < H; ++y)
		{
			for (int32 x = 0; x < W; ++x)
			{
				const double V = Value(x, y);
				const double Dx = x + 0.5 - M.X;
				const double Dy = y + 0.5 - M.Y;
				M.XX += V * Dx * Dx;
				// The sign of this mixed moment shows which way the shape tilts, and it is zero
				// for one aligned with the axes.
				M.XY += V * Dx * Dy;
				M.YY += V * Dy * Dy;
			}
		}
		M.XX /= M.Mass;
		M.XY /= M.Mass;
		M.YY /= M.Mass;
		return M;
	}

	void StartModuleOnce()
	{
		// Static because tests share the process: neither the module load nor the broadcast may be
		// repeated for each test.
		static bool bStarted = false;
		if (!bStarted)
		{
			bStarted = true;
			FModuleManager::Get().LoadModule(TEXT("VornicGaussianSplat"));
			// Sent by hand for whatever the module does after engine start. SetUp expects the view
			// extension to exist once this function has run.
			FCoreDelegates::OnPostEngineInit.Broadcast();
		}
	}

	// Even sizes put the picture's centre on a corner between four pixels, which the single-splat
	// test takes into account.
	constexpr int32 PictureW = 256;
	constexpr int32 PictureH = 192;

	// An empty world with one splat actor 3 m in front of a camera at the origin looking along +X.
	class SplatPicture : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// The skip returns from SetUp before any world exists. TearDown still runs then, so it
			// has to cope with an empty TestWorld.
			if (!RendererTest::EnsureHeadlessRenderer())
			{
				GTEST_SKIP() << "No EGL device can be opened in this environment";
			}
			StartModuleOnce();
			ASSERT_TRUE(GVornicSplatViewExtension.IsValid());
			FTestWorld::FOptions Options;
			Options.bScanContent = false;
			TestWorld = MakeUnique<FTestWorld>(Options);
			Actor = TestWorld->GetWorld()->SpawnActor<AActor>(FVector(300, 0, 0), FRotator::ZeroRotator);
			Component = NewObject<UVornicGaussianSplatComponent>(Actor, TEXT("GaussianSplats"));
			Actor->SetRootComponent(Component);
			// Tests move the actor after registration, so the component must not be static.
			Component->SetMobility(EComponentMobility::Movable);
			Component->RegisterComponent();
			// A plain actor has no root component to hold the location it was spawned at, so the
			// location is set again once the splat component is the root.
			Actor->SetActorLocation(FVector(300, 0, 0));
			View = FSceneView::Make(FVector::ZeroVector, FRotator::ZeroRotator, 60.f, FIntPoint(PictureW, PictureH));
			View.UpdateViewMatrices();
		}

		void TearDown() override
		{
			// The component belongs to an actor in the world, so the pointer is dropped before the
			// world goes.
			Component = nullptr;
			TestWorld.Reset();
		}

		// The file name is fixed because Reference reads the same file again. Loading another
		// cloud replaces what Reference draws.
		bool Load(const std::vector<FFileSplat>& Splats)
		{
			return Component->LoadSplatFile(UTF8_TO_TCHAR(WriteSplats(Folder, "cloud.splat", Splats).c_str()), 0, false);
		}

		// Draws one frame with the current View. A test that assigns a new View changes the next
		// call.
		FRenderedImage Render()
		{
			FSceneViewFamily Family = RendererTest::MakeFamily(TestWorld->GetWorld(), View, FIntPoint(PictureW, PictureH));
			FRenderedImage Image;
			// EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
			// returns a value. Callers check the image themselves.
			EXPECT_TRUE(GetSceneRenderer()->RenderToImage(Family, Image));
			return Image;
		}

		// Renders until the worker's per-splat order is in use (at most 30 s of real time).
		FRenderedImage RenderSorted()
		{
			// This first frame asks for the sort. Later frames are needed as well, because a
			// finished result is picked up while rendering.
			FRenderedImage Image = Render();
			const bool bSorted = VornicTests::RunFramesUntil([&] {
				const FVornicSplatRenderDataPtr Data = Component->RenderData;
				// An order buffer alone is not enough: a sort still running, or a result not yet
				// taken, would change the order in a later frame.
				return Data.IsValid() && Data->OrderBuffer.IsValid() && !Data->bSortInFlight.load() && !Data->bSortResultReady.load();
			}, [&] {
				// Gives the worker some time between frames.
				FPlatformProcess::Sleep(0.02f);
				Image = Render();
			});
			if (!bSorted)
			{
				ADD_FAILURE() << "the per-splat order never arrived";
				return Image;
			}
			return Render();
		}

		// The default arguments repeat the defaults of SigmaCutoff and Dilation. A test that
		// changes either variable has to pass its value here.
		FReferencePicture Reference(double Cutoff = 2.8284271, double Dilation = 0.3)
		{
			FVornicSplatCloud Cloud;
			// The cloud comes through the plugin's own reader, so the comparison covers drawing
			// and not how the file is decoded.
			EXPECT_TRUE(FVornicSplatReader::LoadFromFile(UTF8_TO_TCHAR(Folder.Path("cloud.splat").c_str()), 0, Cloud, false, nullptr));
			return Rasterise(Cloud, Component->GetComponentTransform().ToMatrixWithScale(), View, PictureW, PictureH, Cutoff, Dilation);
		}

		VornicTests::FScratchFolder Folder{"vornic-splat-view"};
		TUniquePtr<FTestWorld> TestWorld;
		AActor* Actor = nullptr;
		UVornicGaussianSplatComponent* Component = nullptr;
		FSceneView View;
	};

	// The inverse of (b - 128) / 128. 0 gives 128 and -1 gives 0, while 1 would give 256 and is
	// clamped to 255, which reads back as about 0.992.
	uint8 RotationByte(double V) { return uint8(FMath::Clamp(FMath::RoundToInt(V * 128.0 + 128.0), 0, 255)); }
}

using namespace VornicSplatViewTests;

TEST(SplatViewConstants, FollowTheConsoleVariablesWithTheirClamps)
{
	const FIntRect Rect(0, 0, 1000, 656);
	const FMatrix Projection = FSceneView::MakePerspective(90.f, FIntPoint(1000, 656), 10.f);
	// Gathers the settings again on every call, so a value set just before the call is seen.
	const auto Desktop = [&](bool bComposite = true) {
		return FVornicSplatViewConstants::Compute(FVornicSplatSettings::For(EVornicSplatPlatform::Desktop), Rect, Projection, bComposite);
	};
	{
		const FVornicSplatViewConstants C = Desktop();
		EXPECT_FLOAT_EQ(C.SigmaCutoff, 2.8284271f);
		// At the default cutoff nothing is subtracted from the kernel, although its value there is
		// about 0.018. The table below shows that a cutoff of 2 does report its edge.
		EXPECT_FLOAT_EQ(C.WeightEdge, 0.f);
		EXPECT_FLOAT_EQ(C.WeightNorm, 1.f);
		// The focal length in pixels: the projection's scale times half the width (500) or half
		// the height (328).
		EXPECT_FLOAT_EQ(C.FocalXY.X, float(Projection.M[0][0] * 500.0));
		EXPECT_FLOAT_EQ(C.FocalXY.Y, float(Projection.M[1][1] * 328.0));
		EXPECT_FLOAT_EQ(C.ViewSizeInv.X, 1.f / 1000.f);
		// The reciprocal of the projection's horizontal scale.
		EXPECT_FLOAT_EQ(C.TanHalfFov.X, float(1.0 / Projection.M[0][0]));
		// Composited splats keep their display colours; blended into the scene they are linearised.
		EXPECT_FLOAT_EQ(C.ColorToLinear, 0.f);
		EXPECT_FLOAT_EQ(Desktop(false).ColorToLinear, 1.f);
		EXPECT_FLOAT_EQ(C.ScreenDilation, 0.3f);
	}
	struct FCase
	{
		const TCHAR* Name;
		const TCHAR* Value;
		// A pointer to the member to be checked, so that one loop can test different constants.
		float FVornicSplatViewConstants::*Field;
		float Expected;
	};
	// The less obvious rows: a cutoff of 2 has the edge weight exp(-2 * 2 / 2) = exp(-2), a
	// quality of 0.1 is raised to 0.2 and multiplies a size boost of 1, and a radius of 0.4 is a
	// fraction of the height, 0.4 * 656 = 262.4.
	const FCase Cases[] = {
		{TEXT("SigmaCutoff"), TEXT("10"), &FVornicSplatViewConstants::SigmaCutoff, 6.f},
		{TEXT("SigmaCutoff"), TEXT("0.2"), &FVornicSplatViewConstants::SigmaCutoff, 0.5f},
		{TEXT("SigmaCutoff"), TEXT("2.0"), &FVornicSplatViewConstants::WeightEdge, std::exp(-2.f)},
		{TEXT("AlphaThreshold"), TEXT("0"), &FVornicSplatViewConstants::AlphaThreshold, 1.f / 255.f},
		{TEXT("OpacityPower"), TEXT("0"), &FVornicSplatViewConstants::OpacityPower, 0.05f},
		{TEXT("OpacityPower"), TEXT("100"), &FVornicSplatViewConstants::OpacityPower, 8.f},
		{TEXT("QualityScale"), TEXT("0.1"), &FVornicSplatViewConstants::SizeBoost, 0.2f},
		{TEXT("SizeBoost"), TEXT("40"), &FVornicSplatViewConstants::SizeBoost, 16.f},
		{TEXT("MaxScreenRadius"), TEXT("0.4"), &FVornicSplatViewConstants::MaxScreenRadius, 262.4f},
		{TEXT("LODSizeCompensation"), TEXT("3"), &FVornicSplatViewConstants::LODSizeCompensation, 1.f},
		{TEXT("Dilation"), TEXT("-1"), &FVornicSplatViewConstants::ScreenDilation, 0.f},
	};
	for (const FCase& Case : Cases)
	{
		// Inside the loop, so each case starts from the values before the test. Otherwise an
		// earlier cutoff or quality would leak into later rows.
		FCVarScope Scope;
		Scope.Splat(Case.Name, Case.Value);
		EXPECT_NEAR(Desktop().*Case.Field, Case.Expected, 1e-4f) << TCHAR_TO_UTF8(Case.Name) << " " << TCHAR_TO_UTF8(Case.Value);
	}
	{
		FCVarScope Scope;
		Scope.Splat(TEXT("MaxScreenRadiusPixels"), TEXT("0.5"));
		// A limit below one pixel is raised to 1.
		EXPECT_FLOAT_EQ(Desktop().MaxScreenRadius, 1.f);
	}
	{
		// The old look: aspect-ratio focal, fixed dilation and the kernel's edge subtracted, and a
		// doubled footprint in tethered headsets.
		FCVarScope Scope;
		Scope.Splat(TEXT("LegacyLook"), TEXT("1"));
		Scope.Splat(TEXT("WebFocalCompat"), TEXT("0"));
		Scope.Splat(TEXT("Dilation"), TEXT("0.3"));
		Scope.Splat(TEXT("PCVRSizeBoost"), TEXT("1"));
		const FVornicSplatViewConstants C = Desktop();
		// The horizontal focal is stretched by the aspect ratio 1000 / 656, about 1.52.
		EXPECT_FLOAT_EQ(C.FocalXY.X, float(Projection.M[0][0] * 500.0 * 1000.0 / 656.0));
		// The 0.3 set above does not come through: this look has its own dilation.
		EXPECT_FLOAT_EQ(C.ScreenDilation, 0.075f);
		EXPECT_GT(C.WeightEdge, 0.f);
		const FVornicSplatViewConstants PCVR = FVornicSplatViewConstants::Compute(FVornicSplatSettings::For(EVornicSplatPlatform::PCVR), Rect, Projection, false);
		// PCVRSizeBoost is 1, so the factor of 2 comes from the look itself.
		EXPECT_FLOAT_EQ(PCVR.SizeBoost, 2.f);
		// The phone keeps the physical focal even in the old look.
		const FVornicSplatViewConstants Phone = FVornicSplatViewConstants::Compute(FVornicSplatSettings::For(EVornicSplatPlatform::Mobile), Rect, Projection, false);
		EXPECT_FLOAT_EQ(Phone.FocalXY.X, float(Projection.M[0][0] * 500.0));
	}
}

TEST(SplatViewConstants, CapsAndDepthBindingFollowTheirRules)
{
	{
		FCVarScope Scope;
		Scope.Splat(TEXT("MobileMaxSplatsPerView"), TEXT("0"));
		// The second argument is the cap that comes with the cloud. On the phone an explicit 0
		// beats even that.
		EXPECT_EQ(FVornicSplatViewExtension::CapFor(FVornicSplatSettings::For(EVornicSplatPlatform::Mobile), 100000), 0) << "0 lifts every cap on the phone";
		EXPECT_EQ(FVornicSplatViewExtension::CapFor(FVornicSplatSettings::For(EVornicSplatPlatform::Desktop), 100000), 100000);
		Scope.Splat(TEXT("MobileMaxSplatsPerView"), TEXT("400000"));
		EXPECT_EQ(FVornicSplatViewExtension::CapFor(FVornicSplatSettings::For(EVornicSplatPlatform::Mobile), 0), 400000);
		// The phone's variable has no effect on the headset, which keeps the cloud's cap.
		EXPECT_EQ(FVornicSplatViewExtension::CapFor(FVornicSplatSettings::For(EVornicSplatPlatform::VR), 100000), 100000);
		Scope.Splat(TEXT("MaxSplatsPerView"), TEXT("500000"));
		// With both variables set, the phone uses its own 400,000 and not the general 500,000.
		EXPECT_EQ(FVornicSplatViewExtension::CapFor(FVornicSplatSettings::For(EVornicSplatPlatform::Mobile), 100000), 400000);
		// The general variable replaces the cloud's cap even when it is larger; the smaller of the
		// two is not taken.
		EXPECT_EQ(FVornicSplatViewExtension::CapFor(FVornicSplatSettings::For(EVornicSplatPlatform::Desktop), 100000), 500000);
	}
	struct FCase
	{
		// The mode, the texture's format, whether the view draws into one slice, how many slices
		// the texture has, and the expected answer.
		int32 DepthBind;
		EPixelFormat Format;
		bool bOneSlice;
		int32 Slices;
		bool bExpected;
	};
	// Rows two and three differ in the mode alone: automatic binding declines when one slice of a
	// two-slice texture is drawn, while mode 2 binds anyway. Row four draws into both slices, so
	// automatic binding accepts.
	const FCase Cases[] = {
		{2, PF_B8G8R8A8, false, 1, false}, // a colour dummy is never bound
		{2, PF_DepthStencil, true, 2, true},
		{1, PF_DepthStencil, true, 2, false},
		{1, PF_DepthStencil, false, 2, true},
		{1, PF_R32_FLOAT, false, 1, true},
		{0, PF_DepthStencil, false, 1, false},
		{3, PF_DepthStencil, false, 1, false}, // any other value never binds
		{-1, PF_DepthStencil, false, 1, false},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(FVornicSplatViewExtension::ShouldBindDepth(Case.DepthBind, Case.Format, Case.bOneSlice, Case.Slices), Case.bExpected)
			<< Case.DepthBind << " " << int32(Case.Format) << " " << Case.bOneSlice << " " << Case.Slices;
	}
}

TEST_F(SplatPicture, ASingleSplatShowsItsColourAndProjectedEllipse)
{
	// Elongated and turned 30 degrees about the file's x axis; full opacity.
	const double Half = FMath::DegreesToRadians(15.0);
	// A quaternion holds half the angle, hence 15 degrees for a turn of 30. The bytes come to 252
	// for w and 161 for x, and the two 128s are zero.
	FFileSplat S = {{0.f, 0.f, 0.f}, {2.f, 9.f, 3.f}, {200, 120, 40, 255}, {RotationByte(std::cos(Half)), RotationByte(std::sin(Half)), 128, 128}};
	ASSERT_TRUE(Load({S}));
	// One splat has no order to wait for, so a plain frame is enough.
	const FRenderedImage Image = Render();
	ASSERT_TRUE(Image.IsValid());
	const TArray<FColor> Bytes = Image.ToColors(true);
	RendererTest::Dump(Image, TEXT("SplatSingle"));
	// The centre lies on a pixel corner: the four pixels around it show the colour at the gaussian's
	// weight half a pixel out, as the reference has it.
	const FReferencePicture Ref = Reference();
	// This is pixel (128, 96), whose centre lies half a pixel right of and below the splat's
	// centre.
	const int32 Centre = (PictureH / 2) * PictureW + PictureW / 2;
	EXPECT_NEAR(Bytes[Centre].R, Ref.R[Centre] * 255.0, 2.0);
	EXPECT_NEAR(Bytes[Centre].G, Ref.G[Centre] * 255.0, 2.0);
	EXPECT_NEAR(Bytes[Centre].B, Ref.B[Centre] * 255.0, 2.0);
	// Checks the reference itself: two dark pictures would also agree with each other.
	EXPECT_GT(Ref.R[Centre] * 255.0, 180.0);

	// The red channel's moments against the reference's: centre, spread and tilt of the ellipse.
	const FMoments Got = Moments(PictureW, PictureH, [&](int32 x, int32 y) { return double(Bytes[y * PictureW + x].R); });
	const FMoments Want = Moments(PictureW, PictureH, [&](int32 x, int32 y) { return Ref.R[size_t(y) * PictureW + x] * 255.0; });
	EXPECT_NEAR(Got.X, Want.X, 0.3);
	EXPECT_NEAR(Got.Y, Want.Y, 0.3);
	EXPECT_NEAR(Got.XX, Want.XX, 0.06 * Want.XX);
	EXPECT_NEAR(Got.YY, Want.YY, 0.06 * Want.YY);
	// The mixed moment can be close to zero, so its tolerance is scaled by the two spreads instead
	// of by its own value.
	EXPECT_NEAR(Got.XY, Want.XY, 0.06 * FMath::Sqrt(Want.XX * Want.YY));
	// This check and the next look at the reference alone. They make sure the shape is long and
	// tilted, since a round splat would hide a wrong rotation.
	EXPECT_GT(FMath::Abs(Want.XY), 0.1 * FMath::Sqrt(Want.XX * Want.YY)) << "the ellipse is tilted";
	EXPECT_GT(Want.XX, 2.0 * Want.YY) << "the long axis lies across the picture, tilted";
}

TEST_F(SplatPicture, ARandomCloudMatchesTheReferenceRasteriser)
{
	// A fixed seed, so every run on one platform draws the same cloud.
	std::mt19937 Random(7);
	std::uniform_real_distribution<float> Unit(0.f, 1.f);
	std::vector<FFileSplat> Splats;
	for (int32 i = 0; i < 10000; ++i)
	{
		FFileSplat S;
		// Within the view: up to 1 m deep, 1.2 m wide, 0.9 m high around the actor.
		S.Position[0] = (Unit(Random) - 0.5f) * 100.f;
		S.Position[1] = (Unit(Random) - 0.5f) * 120.f;
		S.Position[2] = (Unit(Random) - 0.5f) * 90.f;
		for (float& Axis : S.Scale)
		{
			Axis = 0.3f + Unit(Random) * 2.5f;
		}
		for (int32 k = 0; k < 3; ++k)
		{
			S.Color[k] = uint8(Random() % 256);
		}
		// Opacity bytes run from 40 to 255, so every splat leaves a visible mark and some are
		// opaque.
		S.Color[3] = uint8(40 + Random() % 216);
		double Q[4];
		double Len = 0.0;
		for (double& V : Q)
		{
			V = Unit(Random) * 2.0 - 1.0;
			Len += V * V;
		}
		// Stored rotations have to be unit length, because RotationByte clamps components to the
		// range of one byte.
		Len = std::sqrt(Len);
		for (int32 k = 0; k < 4; ++k)
		{
			S.Rotation[k] = RotationByte(Q[k] / Len);
		}
		Splats.push_back(S);
	}
	ASSERT_TRUE(Load(Splats));
	// Waits for the per-splat order. The reference blends strictly by depth, which the coarser
	// chunk order does not promise.
	const FRenderedImage Image = RenderSorted();
	ASSERT_TRUE(Image.IsValid());
	ASSERT_EQ(Component->RenderData->OrderCount, 10000) << "every splat sorted, none thinned";
	EXPECT_EQ(VornicSplatPerf::GSplatsDrawn.load(), 10000);
	RendererTest::Dump(Image, TEXT("SplatCloud"));
	// The threshold allows a root mean square difference of about 6.4 levels out of 255, which
	// leaves room for rounding and 8-bit output.
	const double Db = Psnr(Image, Reference());
	EXPECT_GT(Db, 32.0) << "PSNR " << Db << " dB";

	// The prepass builds the same quads.
	{
		FCVarScope Scope;
		Scope.Splat(TEXT("ComputePrepass"), TEXT("1"));
		// Neither the camera nor the cloud has moved, so the order from before is still in use and
		// this frame differs in the prepass alone.
		const double PrepassDb = Psnr(Render(), Reference());
		EXPECT_TRUE(GVornicSplatViewExtension->DidLastViewUsePrepass());
		EXPECT_GT(PrepassDb, 32.0) << "PSNR " << PrepassDb << " dB with the prepass";
	}

	// Moving the cloud asks for a new sort.
	Actor->SetActorLocation(FVector(320, 10, 0));
	// One frame is enough: what is checked is the transform recorded with the request, not the
	// finished sort.
	Render();
	EXPECT_TRUE(Component->RenderData->PendingSortLocalToWorld.GetOrigin().Equals(FVector(320, 10, 0), 1e-3)) << "a sort was started for the moved cloud";
}

TEST_F(SplatPicture, SwitchedOffNothingIsDrawnAndNoCompositeIsPending)
{
	// The rotation bytes mean w close to 1 and the rest 0, so the splat is not turned. Being equal
	// on all axes, it is a white ball.
	FFileSplat S = {{0.f, 0.f, 0.f}, {8.f, 8.f, 8.f}, {255, 255, 255, 255}, {255, 128, 128, 128}};
	ASSERT_TRUE(Load({S}));
	const FRenderedImage On = Render();
	EXPECT_GT(On.ToColors(true)[(PictureH / 2) * PictureW + PictureW / 2].R, 200);
	EXPECT_GT(On.At(PictureW / 2, PictureH / 2).A, 0.9f) << "the splat covers the empty picture";
	// One view with splats leaves one entry, which can still be read after the frame.
	EXPECT_EQ(GVornicSplatViewExtension->GetPendingComposites().Num(), 1);
	{
		FCVarScope Scope;
		Scope.Splat(TEXT("Enable"), TEXT("0"));
		// The variable is read for each frame, so the loaded cloud needs no change to disappear.
		const FRenderedImage Off = Render();
		EXPECT_LT(Off.ToColors(true)[(PictureH / 2) * PictureW + PictureW / 2].R, 5);
	}
	// Back on, the next frame draws again; blended into the scene colour it is the same white.
	{
		FCVarScope Scope;
		Scope.Splat(TEXT("CompositeAfterTonemap"), TEXT("0"));
		const FRenderedImage Scene = Render();
		EXPECT_GT(Scene.ToColors(true)[(PictureH / 2) * PictureW + PictureW / 2].R, 150);
		// Splats blended straight into the scene colour leave nothing to composite later.
		EXPECT_EQ(GVornicSplatViewExtension->GetPendingComposites().Num(), 0);
	}
}

TEST(SplatPerfSweep, RankingScoresEachStepAgainstTheBaselinesAroundIt)
{
	using namespace VornicSplatPerf;
	// Builds a result by hand, so the ranking can be tested with exact times and without running a
	// sweep.
	const auto Result = [](const TCHAR* Name, double Ms, bool bBaseline) {
		FSweepResult R;
		R.Name = Name;
		R.FrameMs = Ms;
		R.bIsBaseline = bBaseline;
		return R;
	};
	// Baselines drift 10 -> 12 -> 14: each step is scored against the mean of its neighbours.
	const TArray<FSweepResult> Results = {Result(TEXT("baseline"), 10, true), Result(TEXT("cutoff-2.5"), 9, false), Result(TEXT("baseline"), 12, true),
		Result(TEXT("cutoff-2.0"), 6.5, false), Result(TEXT("baseline"), 14, true), Result(TEXT("tail"), 8, false)};
	// The saving is the gain divided by the baseline. cutoff-2.0 has the baseline (12 + 14) / 2 =
	// 13 and saves 6.5 / 13 = 0.5. The tail has just the 14 before it and saves 6 / 14, about
	// 0.43. cutoff-2.5 has 11 and saves 2 / 11, about 0.18.
	const TArray<FRankedResult> Ranked = RankResults(Results);
	// The baselines are ranked too, so all six come back, behind the steps that saved time.
	ASSERT_EQ(Ranked.Num(), 6);
	EXPECT_EQ(Ranked[0].Name, TEXT("cutoff-2.0"));
	EXPECT_DOUBLE_EQ(Ranked[0].BaselineMs, 13.0);
	EXPECT_DOUBLE_EQ(Ranked[0].Saving, 0.5);
	EXPECT_EQ(Ranked[1].Name, TEXT("tail"));
	EXPECT_DOUBLE_EQ(Ranked[1].BaselineMs, 14.0);
	EXPECT_EQ(Ranked[2].Name, TEXT("cutoff-2.5"));
	EXPECT_DOUBLE_EQ(Ranked[2].BaselineMs, 11.0);
	// Without any baseline a step is measured against its own time, which avoids a missing
	// divisor.
	EXPECT_EQ(RankResults({Result(TEXT("only"), 5, false)})[0].BaselineMs, 5.0);
}

TEST(SplatPerfSweep, StepsRunFromTheValuesBeforeTheSweepAndPutThemBack)
{
	using namespace VornicSplatPerf;
	// This test does not use the picture fixture, so it has to start the module itself.
	StartModuleOnce();
	FCVarScope Scope;
	Scope.Splat(TEXT("PerfSweepSeconds"), TEXT("1"));
	// Values that differ from the defaults, so that restoring the defaults instead of the values
	// before the sweep would be noticed.
	Scope.Splat(TEXT("QualityScale"), TEXT("0.9"));
	Scope.Splat(TEXT("SigmaCutoff"), TEXT("2.8"));
	IConsoleVariable* MaxFPS = IConsoleManager::Get().FindConsoleVariable(TEXT("t.MaxFPS"));
	ASSERT_NE(MaxFPS, nullptr);
	// A nonzero limit, so that both lifting it during the sweep and putting it back can be seen.
	Scope.Set(TEXT("t.MaxFPS"), TEXT("60"));
	IConsoleVariable* Cutoff = IConsoleManager::Get().FindConsoleVariable(TEXT("r.Vornic.Splat.SigmaCutoff"));
	IConsoleVariable* Quality = IConsoleManager::Get().FindConsoleVariable(TEXT("r.Vornic.Splat.QualityScale"));
	IConsoleVariable* Sweep = IConsoleManager::Get().FindConsoleVariable(TEXT("r.Vornic.Splat.PerfSweep"));

	// The short list at 60 frames a second of a fake clock: each step lasts 1.5 s.
	double Now = 1000.0;
	// Clears the time of an earlier tick, which could otherwise lie on another clock than the fake
	// one used here.
	GLastTickTime = 0.0;
	// Setting the variable is just the request; the next tick starts the sweep.
	Sweep->Set(TEXT("2"), ECVF_SetByConsole);
	TickAt(Now);
	ASSERT_TRUE(GActive);
	EXPECT_TRUE(FOffScreenFrameReaders::Any()) << "off screen, the measured frames are drawn";
	EXPECT_EQ(GNumSteps, 9);
	EXPECT_EQ(MaxFPS->GetInt(), 0) << "steps run uncapped";
	bool bSawCutoff = false;
	int32 Frames = 0;
	// The frame limit ends the loop if the sweep never finishes.
	while (GActive && Frames < 10000)
	{
		Now += 1.0 / 60.0;
		TickAt(Now);
		++Frames;
		// Step 1 lowers the cutoff and nothing else, so the quality must still be 0.9.
		if (GActive && GStepIndex == 1)
		{
			bSawCutoff = true;
			EXPECT_FLOAT_EQ(Cutoff->GetFloat(), 2.5f);
			EXPECT_FLOAT_EQ(Quality->GetFloat(), 0.9f);
		}
		// Step 7 lowers the quality. A cutoff of 2.5 here would mean that step 1 had not been
		// undone.
		if (GActive && GStepIndex == 7)
		{
			EXPECT_FLOAT_EQ(Quality->GetFloat(), 0.7f);
			EXPECT_FLOAT_EQ(Cutoff->GetFloat(), 2.8f) << "each step starts from the values before the sweep";
		}
	}
	EXPECT_TRUE(bSawCutoff);
	EXPECT_FALSE(GActive);
	EXPECT_FALSE(FOffScreenFrameReaders::Any());
	EXPECT_EQ(GResults.Num(), 9);
	// Nine steps of 1.5 s at 60 frames a second are 810 frames. The tolerance covers the frames
	// spent on starting, ending and changing steps.
	EXPECT_NEAR(Frames, 9 * 90, 12);
	// The sweep switches its own variable off, or the next tick would start it again.
	EXPECT_EQ(Sweep->GetInt(), 0);
	EXPECT_FLOAT_EQ(Cutoff->GetFloat(), 2.8f);
	EXPECT_FLOAT_EQ(Quality->GetFloat(), 0.9f);
	EXPECT_EQ(MaxFPS->GetInt(), 60);

	// Stopped in the middle of a step: restored at once, no new results.
	GResults.Reset();
	Sweep->Set(TEXT("2"), ECVF_SetByConsole);
	TickAt(Now += 1.0 / 60.0);
	// Together with the starting tick this makes about 1.7 s, past the first step's 1.5 s and well
	// inside step 1, where the cutoff is changed.
	for (int32 i = 0; i < 100; ++i)
	{
		TickAt(Now += 1.0 / 60.0);
	}
	ASSERT_TRUE(GActive);
	EXPECT_FLOAT_EQ(Cutoff->GetFloat(), 2.5f);
	Sweep->Set(TEXT("0"), ECVF_SetByConsole);
	// The stop takes effect on this tick, not when the variable is set.
	TickAt(Now += 1.0 / 60.0);
	EXPECT_FALSE(GActive);
	EXPECT_FALSE(FOffScreenFrameReaders::Any());
	EXPECT_FLOAT_EQ(Cutoff->GetFloat(), 2.8f);
	EXPECT_EQ(MaxFPS->GetInt(), 60);
	// The first step had finished before the stop, so its result may be there, but the interrupted
	// step must not add one.
	EXPECT_TRUE(GResults.IsEmpty() || GResults.Num() == 1);
}

TEST_F(SplatPicture, TwoViewsOfOneSceneColourShareOneAccumulationTargetAndEachIsComposited)
{
	FFileSplat S = {{0.f, 0.f, 0.f}, {8.f, 8.f, 8.f}, {255, 255, 255, 255}, {255, 128, 128, 128}};
	ASSERT_TRUE(Load({S}));
	// Side by side, each half looking at the splat from its own centre.
	const FIntPoint Half(PictureW / 2, PictureH);
	FSceneView Left = FSceneView::Make(FVector::ZeroVector, FRotator::ZeroRotator, 60.f, Half);
	FSceneView Right = Left;
	// The same camera as the left view, moved to the other half of the picture by its rectangle
	// alone.
	Right.ViewRect = FIntRect(FIntPoint(PictureW / 2, 0), FIntPoint(PictureW, PictureH));
	Left.UpdateViewMatrices();
	Right.UpdateViewMatrices();
	FSceneViewFamily Family = RendererTest::MakeFamily(TestWorld->GetWorld(), Left, FIntPoint(PictureW, PictureH));
	// The family holds its own copies of the views, so their matrices have to be up to date before
	// this line.
	Family.Views.Add(Right);
	FRenderedImage Image;
	ASSERT_TRUE(GetSceneRenderer()->RenderToImage(Family, Image));

	const TArray<FVornicSplatViewExtension::FPendingComposite>& Pending = GVornicSplatViewExtension->GetPendingComposites();
	ASSERT_EQ(Pending.Num(), 2);
	// A second target made for the right view would lose or cover what the left one accumulated.
	EXPECT_EQ(Pending[0].AccumTexture, Pending[1].AccumTexture) << "one target for one scene colour";
	EXPECT_EQ(Pending[0].SceneColor, Pending[1].SceneColor);
	EXPECT_EQ(Pending[1].ViewRect, Right.ViewRect);
	const TArray<FColor> Bytes = Image.ToColors(true);
	// The centres of the two halves are at x = 64 and x = 192.
	for (const int32 CentreX : {PictureW / 4, 3 * PictureW / 4})
	{
		EXPECT_GT(Bytes[(PictureH / 2) * PictureW + CentreX].R, 200) << "the splat in the half centred at " << CentreX;
	}
	EXPECT_LT(Bytes[(PictureH / 2) * PictureW + PictureW / 2].R, 60) << "between the halves lies the edge of each splat's view";
}

// The frame takes a finished sort's result before its resort test, so a view that turned away
// starts the next sort in that same frame.
TEST_F(SplatPicture, AFinishedSortIsTakenBeforeTheNextOneStartsInTheSameFrame)
{
	FFileSplat S = {{0.f, 0.f, 0.f}, {8.f, 8.f, 8.f}, {255, 255, 255, 255}, {255, 128, 128, 128}};
	ASSERT_TRUE(Load({S}));
	// Ends with an order in use and no sort pending, so a sort seen after the turn must come from
	// the turn.
	RenderSorted();
	const FVornicSplatRenderDataPtr Data = Component->RenderData;
	ASSERT_TRUE(Data.IsValid());
	// Replaces the fixture's View, which the next Render uses, and returns the new direction for
	// comparing with the recorded ones.
	const auto Turn = [this](double Yaw) {
		View = FSceneView::Make(FVector::ZeroVector, FRotator(0.0, Yaw, 0.0), 60.f, FIntPoint(PictureW, PictureH));
		View.UpdateViewMatrices();
		return View.ViewMatrices.GetViewDirection();
	};
	// 10 degrees exceeds the resort angle of 4.
	const FVector Second = Turn(10.0);
	Render();
	ASSERT_TRUE(Data->bSortInFlight.load()) << "turned past the resort angle, a sort starts";
	const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
	// Waits without rendering, since a frame would take the result. It has to be still waiting
	// when the third view is drawn.
	while (!Data->bSortResultReady.load() && std::chrono::steady_clock::now() < Deadline)
	{
		std::this_thread::sleep_for(std::chrono::milliseconds(2));
	}
	ASSERT_TRUE(Data->bSortResultReady.load());
	// Another 10 degrees, so the order sorted for the second view is already due for a new sort
	// when it arrives.
	const FVector Third = Turn(20.0);
	Render();
	EXPECT_TRUE(Data->SortViewDir.Equals(Second, 1e-9)) << "the finished order is in use";
	// If the frame tested first and took the result later, the finished sort would still count as
	// in flight and block the new one.
	EXPECT_TRUE(Data->bSortInFlight.load()) << "and the next sort started in the same frame";
	EXPECT_TRUE(Data->PendingSortViewDir.Equals(Third, 1e-9));
}

// A cloud whose positions do not match its splat count is drawn in the chunk order only.
TEST_F(SplatPicture, ACloudWithoutAPositionForEverySplatIsNeverSortedPerSplat)
{
	FFileSplat S = {{0.f, 0.f, 0.f}, {8.f, 8.f, 8.f}, {255, 255, 255, 255}, {255, 128, 128, 128}};
	ASSERT_TRUE(Load({S, S}));
	const FVornicSplatRenderDataPtr Data = Component->RenderData;
	ASSERT_TRUE(Data.IsValid());
	// Leaves one position for two splats. It has to happen before the first frame, because that
	// frame would start the sort.
	Data->CpuPositions.Pop();
	const FRenderedImage Image = Render();
	EXPECT_FALSE(Data->bHasSortView) << "no sort was started";
	EXPECT_GT(Image.ToColors(true)[(PictureH / 2) * PictureW + PictureW / 2].R, 200) << "still drawn, in the chunk order";
}

// In stereo both eyes test their order against the first eye's direction.
TEST(SplatViewOrder, BothEyesTestStalenessAlongTheFirstEyesDirection)
{
	FSceneView Left = FSceneView::Make(FVector::ZeroVector, FRotator(0.0, 0.0, 0.0), 90.f, FIntPoint(64, 64));
	// The eyes are 100 degrees apart, more than the stale angle of 90. Tested by its own
	// direction, each could reach a different verdict on the same order.
	FSceneView Right = FSceneView::Make(FVector::ZeroVector, FRotator(0.0, 100.0, 0.0), 90.f, FIntPoint(64, 64));
	Left.UpdateViewMatrices();
	Right.UpdateViewMatrices();
	// Copied before the stereo indices are set, so it remains a plain view.
	FSceneView Mono = Right;
	EXPECT_TRUE(FVornicSplatViewExtension::StaleTestDirection(Mono).Equals(Right.ViewMatrices.GetViewDirection(), 1e-9)) << "a plain view: its own";
	Left.StereoViewIndex = 0;
	Right.StereoViewIndex = 1;
	FSceneViewFamily Family;
	Family.Views = {Left, Right};
	for (FSceneView& Eye : Family.Views)
	{
		// The first eye is reached through the family, so each copy in the array has to point back
		// to it. Left and Right themselves stay unlinked.
		Eye.Family = &Family;
	}
	EXPECT_TRUE(FVornicSplatViewExtension::StaleTestDirection(Family.Views[1]).Equals(Left.ViewMatrices.GetViewDirection(), 1e-9));
	EXPECT_TRUE(FVornicSplatViewExtension::StaleTestDirection(Family.Views[0]).Equals(Left.ViewMatrices.GetViewDirection(), 1e-9));
}

// The family's target is sRGB when its texture says so, or, without a texture of its own, when it
// shows sRGB; a family drawn into no target makes an sRGB picture.
TEST(SplatViewOrder, TheTargetIsSRGBAsItsTextureOrItsOutputSays)
{
	// A target without a size or content that matters: the test sets its texture and its output
	// format freely.
	struct FTarget : FRenderTarget
	{
		FIntPoint GetSizeXY() const override { return FIntPoint(4, 4); }
		FTextureRHIRef GetRenderTargetTexture() const override { return Texture; }
		EDisplayOutputFormat GetDisplayOutputFormat() const override { return Output; }
		FTextureRHIRef Texture;
		EDisplayOutputFormat Output = EDisplayOutputFormat::SDR_sRGB;
	};
	FSceneViewFamily Family;
	EXPECT_TRUE(FVornicSplatViewExtension::IsTargetSRGB(&Family));
	FTarget Target;
	Family.RenderTarget = &Target;
	// There is a target but no texture yet, so the output format decides, and it is sRGB by
	// default.
	EXPECT_TRUE(FVornicSplatViewExtension::IsTargetSRGB(&Family));
	Target.Output = EDisplayOutputFormat::HDR_ACES_1000nit_ST2084;
	EXPECT_FALSE(FVornicSplatViewExtension::IsTargetSRGB(&Family));
	FRHITextureDesc Desc;
	Desc.Flags = ETextureCreateFlags::RenderTargetable;
	Target.Texture = new FRHITexture(Desc);
	Target.Output = EDisplayOutputFormat::SDR_sRGB;
	// The texture lacks the sRGB flag while the output format says sRGB, so this shows that the
	// texture is asked first.
	EXPECT_FALSE(FVornicSplatViewExtension::IsTargetSRGB(&Family)) << "a linear texture";
	Desc.Flags = ETextureCreateFlags::RenderTargetable | ETextureCreateFlags::SRGB;
	// Assigning the new texture releases the previous one through its reference.
	Target.Texture = new FRHITexture(Desc);
	EXPECT_TRUE(FVornicSplatViewExtension::IsTargetSRGB(&Family));
}

TEST(SplatSceneRegistry, KeepsEachCloudOnceInRegistrationOrder)
{
	// The registry is shared by the whole process, so it may hold clouds from elsewhere.
	FVornicSplatSceneRegistry& Registry = FVornicSplatSceneRegistry::Get();
	const FVornicSplatRenderDataRef A = MakeShared<FVornicSplatRenderData, ESPMode::ThreadSafe>();
	const FVornicSplatRenderDataRef B = MakeShared<FVornicSplatRenderData, ESPMode::ThreadSafe>();
	const FVornicSplatRenderDataRef C = MakeShared<FVornicSplatRenderData, ESPMode::ThreadSafe>();
	// Lists just the three clouds of this test, in the registry's order, compared by address.
	// Others that happen to be registered do not disturb the checks.
	const auto Mine = [&] {
		TArray<const FVornicSplatRenderData*> Out;
		for (const FVornicSplatRenderDataRef& Cloud : Registry.GetClouds_RenderThread())
		{
			if (&Cloud.Get() == &A.Get() || &Cloud.Get() == &B.Get() || &Cloud.Get() == &C.Get())
			{
				Out.Add(&Cloud.Get());
			}
		}
		return Out;
	};
	Registry.Register_RenderThread(A);
	Registry.Register_RenderThread(B);
	// Registering A again must neither add a second entry nor move it behind B.
	Registry.Register_RenderThread(A);
	Registry.Register_RenderThread(C);
	EXPECT_EQ(Mine(), (TArray<const FVornicSplatRenderData*>{&A.Get(), &B.Get(), &C.Get()}));
	Registry.Unregister_RenderThread(B);
	EXPECT_EQ(Mine(), (TArray<const FVornicSplatRenderData*>{&A.Get(), &C.Get()})) << "the rest keep their order";
	Registry.Unregister_RenderThread(A);
	Registry.Unregister_RenderThread(C);
	// Removing a cloud that is already gone has no effect. After this, none of the three is left
	// for later tests.
	Registry.Unregister_RenderThread(C);
	EXPECT_TRUE(Mine().IsEmpty());
}
