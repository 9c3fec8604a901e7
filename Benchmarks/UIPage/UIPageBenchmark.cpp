// A 1920 x 1080 page of 500 widgets (texts in borders, images, borders) painted over a scene
// frame by the UI renderer, against the same quads and glyphs drawn with plain GL calls (one vertex
// stream of position, UV and colour, a draw call per run of one texture, the same blending), both
// in every iteration as one ratio. Both finish the GPU's work each iteration. A third run times a whole frame of the page: layout and paint
// into the element list, then the drawing. Each run fails unless it drew the page's quads.

#include "Engine/Texture2D.h"
#include "Fonts/SlateFontAtlas.h"
#include "Framework/Application/SlateApplication.h"
#include "GLIncludes.h"
#include "GLShaders.h"
#include "GLSlateRenderer.h"
#include "HAL/PlatformTime.h"
#include "Rendering/DrawElements.h"
#include "RendererModule.h"
#include "RendererTestScene.h"
#include "Styling/CoreStyle.h"
#include "Styling/SlateBrush.h"
#include "Templates/Casts.h"
#include "Widgets/Images/SImage.h"
#include "Widgets/Layout/SBorder.h"
#include "Widgets/Layout/SUniformGridPanel.h"
#include "Widgets/SWindow.h"
#include "Widgets/Text/STextBlock.h"

#include <benchmark/benchmark.h>
#include "../Common/PairedTimes.h"

namespace
{
	const FIntPoint PageSize(1920, 1080);
	constexpr int32 Columns = 25;
	constexpr int32 Rows = 20;
	constexpr int32 NumWidgets = Columns * Rows;

	const char* const RawVertex = R"GLSL(#version 450 core
layout(location = 0) in vec2 InPosition;
layout(location = 1) in vec2 InUV;
layout(location = 2) in vec4 InColor;
uniform vec2 TargetSize;
out vec2 UV;
out vec4 Tint;
void main()
{
	UV = InUV;
	Tint = InColor;
	vec2 P = InPosition / TargetSize * 2.0 - 1.0;
	gl_Position = vec4(P.x, -P.y, 0.0, 1.0);
}
)GLSL";
	// Glyph pages hold coverage in red; images and the white texel of solid quads hold colour.
	const char* const RawFragment = R"GLSL(#version 450 core
in vec2 UV;
in vec4 Tint;
uniform sampler2D Image;
uniform int Coverage;
out vec4 Color;
void main()
{
	vec4 T = texture(Image, UV);
	vec4 C = Coverage == 1 ? vec4(Tint.rgb, Tint.a * T.r) : Tint * T;
	Color = vec4(C.rgb * C.a, C.a);
}
)GLSL";

	struct FRawVertex
	{
		float X, Y, U, V, R, G, B, A;
	};
	struct FRawRun
	{
		GLuint Texture;
		bool bCoverage;
		int32 FirstQuad;
		int32 NumQuads;
	};

	// The page, a frame of the scene under it, and the GL objects both ways of drawing share.
	class FPage
	{
	public:
		bool Start(FString& OutError)
		{
			if (!RendererTest::EnsureHeadlessRenderer())
			{
				OutError = TEXT("No EGL device can be opened");
				return false;
			}
			Renderer = static_cast<FGLSlateRenderer*>(&FSlateRenderer::Get());
			if (!FSlateRenderer::Get().CanDraw())
			{
				OutError = TEXT("No UI renderer");
				return false;
			}
			if (!FSlateApplication::IsInitialized())
			{
				FSlateApplication::Create();
			}
			Checker = RendererTest::MakeChecker(64, 4, FColor(230, 230, 230), FColor(40, 120, 220));
			ImageBrush = MakeUnique<FSlateImageBrush>(Checker, FVector2D(48.0, 32.0));
			TSharedPtr<SUniformGridPanel> Grid;
			Window = SNew(SWindow).ClientSize(FVector2D(PageSize.X, PageSize.Y))[SAssignNew(Grid, SUniformGridPanel).SlotPadding(FMargin(4.f))];
			static const FSlateColorBrush Plate(FLinearColor(0.1f, 0.12f, 0.16f, 0.9f));
			static const FSlateColorBrush Frame(FLinearColor(0.2f, 0.5f, 0.3f, 0.8f));
			const FSlateFontInfo Font = FCoreStyle::GetDefaultFontStyle(TEXT("Regular"), 10.f);
			for (int32 i = 0; i < NumWidgets; ++i)
			{
				TSharedRef<SWidget> Cell = SNullWidget::NullWidget;
				switch (i % 3)
				{
				case 0:
					Cell = SNew(SBorder).BorderImage(&Plate)
						[SNew(STextBlock).Font(Font).Text(FText::FromString(FString::Printf(TEXT("Item %d: label"), i))).ColorAndOpacity(FLinearColor::White)];
					break;
				case 1:
					Cell = SNew(SImage).Image(ImageBrush.Get());
					break;
				default:
					Cell = SNew(SBorder).BorderImage(&Frame);
					break;
				}
				Grid->AddSlot(i % Columns, i / Columns)[Cell];
			}
			FSlateApplication::Get().AddWindow(Window.ToSharedRef());
			Window->PaintWindow(FPlatformTime::Seconds(), 0.f, false);

			// The scene under the page: the renderer tests' cube scene, drawn once.
			FRenderedImage Scene;
			RendererTest::BuildCubeScene(TestWorld.GetWorld());
			if (!GetSceneRenderer()->RenderToImage(RendererTest::MakeFamily(TestWorld.GetWorld(), RendererTest::CubeSceneView(PageSize), PageSize), Scene))
			{
				OutError = TEXT("The scene could not be drawn");
				return false;
			}
			// A picture of the page makes the UI renderer's context current and its glyphs uploaded.
			TArray<FLinearColor> Ignored;
			Renderer->DrawElementsToPixels(Window->GetElementList(), FIntPoint(64, 64), FLinearColor::Transparent, Ignored);
			glCreateTextures(GL_TEXTURE_2D, 1, &SceneColor);
			glTextureStorage2D(SceneColor, 1, GL_RGBA16F, PageSize.X, PageSize.Y);
			glTextureSubImage2D(SceneColor, 0, 0, 0, PageSize.X, PageSize.Y, GL_RGBA, GL_FLOAT, Scene.Pixels.GetData());
			glCreateFramebuffers(1, &Target);
			glNamedFramebufferTexture(Target, GL_COLOR_ATTACHMENT0, SceneColor, 0);
			return BuildRaw(OutError);
		}

		~FPage()
		{
			if (Target != 0)
			{
				glDeleteFramebuffers(1, &Target);
				glDeleteTextures(1, &SceneColor);
				const GLuint Textures[3] = {RawImage, RawWhite, RawAtlas};
				glDeleteTextures(3, Textures);
				glDeleteBuffers(1, &RawBuffer);
				glDeleteBuffers(1, &RawIndices);
				glDeleteVertexArrays(1, &RawArray);
			}
			Window.Reset();
			if (FSlateApplication::IsInitialized())
			{
				FSlateApplication::Shutdown();
			}
		}

		// The page's quads and glyphs as plain vertices, in paint order, runs split where the
		// texture changes.
		bool BuildRaw(FString& OutError)
		{
			FString Error;
			if (!RawProgram.Build(RawVertex, {RawFragment}, Error))
			{
				OutError = Error;
				return false;
			}
			const FColor White(255, 255, 255, 255);
			glCreateTextures(GL_TEXTURE_2D, 1, &RawWhite);
			glTextureStorage2D(RawWhite, 1, GL_RGBA8, 1, 1);
			glTextureSubImage2D(RawWhite, 0, 0, 0, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, &White);
			const FTexture2DMipMap& Mip = Checker->GetPlatformData()->Mips[0];
			glCreateTextures(GL_TEXTURE_2D, 1, &RawImage);
			glTextureStorage2D(RawImage, 1, GL_RGBA8, Mip.SizeX, Mip.SizeY);
			glTextureSubImage2D(RawImage, 0, 0, 0, Mip.SizeX, Mip.SizeY, GL_BGRA, GL_UNSIGNED_BYTE, Mip.BulkData.LockReadOnly());
			Mip.BulkData.Unlock();
			int32 W = 0;
			int32 H = 0;
			const uint8* Pixels = nullptr;
			uint64 Revision = 0;
			if (!FSlateFontAtlas::GetPage(0, W, H, Pixels, Revision))
			{
				OutError = TEXT("No glyph page");
				return false;
			}
			glCreateTextures(GL_TEXTURE_2D, 1, &RawAtlas);
			glTextureStorage2D(RawAtlas, 1, GL_R8, W, H);
			glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
			glTextureSubImage2D(RawAtlas, 0, 0, 0, W, H, GL_RED, GL_UNSIGNED_BYTE, Pixels);
			glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
			for (GLuint Texture : {RawWhite, RawImage, RawAtlas})
			{
				glTextureParameteri(Texture, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
				glTextureParameteri(Texture, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
			}

			TArray<FRawVertex> Vertices;
			auto Quad = [&](GLuint Texture, bool bCoverage, const FSlateRenderTransform& T, FVector2D P0, FVector2D P1, FVector2f UV0, FVector2f UV1, const FLinearColor& C) {
				if (Runs.Num() == 0 || Runs.Last().Texture != Texture)
				{
					Runs.Add(FRawRun{Texture, bCoverage, Vertices.Num() / 4, 0});
				}
				++Runs.Last().NumQuads;
				const FVector2D Corners[4] = {FVector2D(P0.X, P0.Y), FVector2D(P1.X, P0.Y), FVector2D(P0.X, P1.Y), FVector2D(P1.X, P1.Y)};
				const FVector2f UVs[4] = {UV0, FVector2f(UV1.X, UV0.Y), FVector2f(UV0.X, UV1.Y), UV1};
				for (int32 i = 0; i < 4; ++i)
				{
					const FVector2D At = T.TransformPoint(Corners[i]);
					Vertices.Add(FRawVertex{float(At.X), float(At.Y), UVs[i].X, UVs[i].Y, C.R, C.G, C.B, C.A});
				}
			};
			for (const FSlateDrawElement& E : Window->GetElementList().GetDrawElements())
			{
				const FVector2D Size = E.GetLocalSize();
				if (E.GetElementType() == FSlateDrawElement::EElementType::ET_Text)
				{
					for (const FSlateGlyphQuad& G : E.Glyphs)
					{
						Quad(RawAtlas, true, E.GetRenderTransform(), FVector2D(G.Position), FVector2D(G.Position + G.Size), G.UVMin, G.UVMax, E.GetTint());
					}
				}
				else
				{
					Quad(E.ResourceObject ? RawImage : RawWhite, false, E.GetRenderTransform(), FVector2D(0.0, 0.0), Size, FVector2f(0.f, 0.f), FVector2f(1.f, 1.f), E.GetTint());
				}
			}
			RawQuads = Vertices.Num() / 4;
			TArray<uint32> Indices;
			for (uint32 Q = 0; Q < uint32(RawQuads); ++Q)
			{
				for (const uint32 I : {0u, 1u, 2u, 2u, 1u, 3u})
				{
					Indices.Add(Q * 4 + I);
				}
			}
			glCreateVertexArrays(1, &RawArray);
			glCreateBuffers(1, &RawBuffer);
			glCreateBuffers(1, &RawIndices);
			glNamedBufferData(RawIndices, GLsizeiptr(Indices.Num() * sizeof(uint32)), Indices.GetData(), GL_STATIC_DRAW);
			RawVertices = MoveTemp(Vertices);
			glVertexArrayVertexBuffer(RawArray, 0, RawBuffer, 0, GLsizei(sizeof(FRawVertex)));
			glVertexArrayElementBuffer(RawArray, RawIndices);
			const GLint Sizes[3] = {2, 2, 4};
			const GLuint Offsets[3] = {0, 8, 16};
			for (GLuint A = 0; A < 3; ++A)
			{
				glEnableVertexArrayAttrib(RawArray, A);
				glVertexArrayAttribFormat(RawArray, A, Sizes[A], GL_FLOAT, GL_FALSE, Offsets[A]);
				glVertexArrayAttribBinding(RawArray, A, 0);
			}
			return true;
		}

		// Plain GL: the prepared vertices streamed and drawn run by run.
		void DrawRaw()
		{
			glNamedBufferData(RawBuffer, GLsizeiptr(RawVertices.Num() * sizeof(FRawVertex)), RawVertices.GetData(), GL_STREAM_DRAW);
			glBindFramebuffer(GL_FRAMEBUFFER, Target);
			glViewport(0, 0, PageSize.X, PageSize.Y);
			glDisable(GL_DEPTH_TEST);
			glEnable(GL_BLEND);
			glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
			RawProgram.Use();
			glUniform2f(RawProgram.Uniform("TargetSize"), float(PageSize.X), float(PageSize.Y));
			glUniform1i(RawProgram.Uniform("Image"), 0);
			glBindVertexArray(RawArray);
			for (const FRawRun& Run : Runs)
			{
				glBindTextureUnit(0, Run.Texture);
				glUniform1i(RawProgram.Uniform("Coverage"), Run.bCoverage ? 1 : 0);
				glDrawElements(GL_TRIANGLES, GLsizei(Run.NumQuads * 6), GL_UNSIGNED_INT, reinterpret_cast<const void*>(uintptr_t(Run.FirstQuad) * 6 * sizeof(uint32)));
			}
			glBindVertexArray(0);
			glDisable(GL_BLEND);
			glBindFramebuffer(GL_FRAMEBUFFER, 0);
			glFinish();
		}

		void DrawUI()
		{
			Renderer->DrawElementsOver(Target, PageSize, Window->GetElementList(), true);
			glFinish();
		}

		FTestWorld TestWorld;
		FGLSlateRenderer* Renderer = nullptr;
		UTexture2D* Checker = nullptr;
		TUniquePtr<FSlateImageBrush> ImageBrush;
		TSharedPtr<SWindow> Window;
		GLuint SceneColor = 0;
		GLuint Target = 0;
		FGLProgram RawProgram;
		GLuint RawArray = 0;
		GLuint RawBuffer = 0;
		GLuint RawIndices = 0;
		GLuint RawWhite = 0;
		GLuint RawImage = 0;
		GLuint RawAtlas = 0;
		TArray<FRawVertex> RawVertices;
		TArray<FRawRun> Runs;
		int32 RawQuads = 0;
	};

	FPage* GPage = nullptr;

	FPage* Page(benchmark::State& State)
	{
		if (GPage == nullptr)
		{
			GPage = new FPage();
			FString Error;
			if (!GPage->Start(Error))
			{
				delete GPage;
				GPage = nullptr;
				State.SkipWithError(TCHAR_TO_UTF8(*Error));
			}
		}
		return GPage;
	}

	// The page has its 500 cells: at least as many quads, and glyphs for every text.
	bool HoldsThePage(benchmark::State& State, int32 Quads)
	{
		if (Quads < NumWidgets + NumWidgets / 3 * 5)
		{
			State.SkipWithError("The page did not hold its widgets and glyphs");
			return false;
		}
		State.counters["quads"] = double(Quads);
		State.counters["widgets"] = double(NumWidgets);
		return true;
	}

	// The UI renderer's page and the plain GL one in every iteration (wall-clock: the software driver
	// draws on all cores); "ui_over_plain" is the ratio of their summed times (goal 1.5). Fails
	// unless both drew the page's quads.
	void BM_UIRendererOverRawGLPage(benchmark::State& State)
	{
		FPage* P = Page(State);
		if (!P)
		{
			return;
		}
		// A first frame of each compiles and allocates; it is not measured.
		P->DrawUI();
		P->DrawRaw();
		BenchPairs::FPairedTimes Times(BenchPairs::EPairClock::Wall);
		for (auto _ : State)
		{
			Times.Time([P] { P->DrawUI(); return true; }, [P] { P->DrawRaw(); return true; });
		}
		if (P->Renderer->GetLastQuads() != P->RawQuads || !HoldsThePage(State, P->RawQuads))
		{
			State.SkipWithError("The two pages did not draw the same quads");
			return;
		}
		Times.Report(State, "ui", "plain", "ui_over_plain");
		State.counters["ui_draw_calls"] = double(P->Renderer->GetLastDrawCalls());
		State.counters["plain_draw_calls"] = double(P->Runs.Num());
	}

	void BM_UIPageLayoutPaintAndDraw(benchmark::State& State)
	{
		FPage* P = Page(State);
		if (!P)
		{
			return;
		}
		for (auto _ : State)
		{
			P->Window->PaintWindow(FPlatformTime::Seconds(), 0.f, false);
			P->DrawUI();
		}
		HoldsThePage(State, P->Renderer->GetLastQuads());
	}
}

BENCHMARK(BM_UIRendererOverRawGLPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UIPageLayoutPaintAndDraw)->Unit(benchmark::kMillisecond);
