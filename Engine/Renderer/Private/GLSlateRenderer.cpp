#include "GLSlateRenderer.h"

#include "Algo/StableSort.h"
#include "Engine/Texture.h"
#include "Fonts/SlateFontAtlas.h"
#include "GLDevice.h"
#include "GLResources.h"
#include "Rendering/DrawElements.h"
#include "Templates/Casts.h"

#include <cmath>

DEFINE_LOG_CATEGORY_STATIC(LogGLSlate, Log, All);

namespace
{
	// Pictures beyond this are refused (as the scene renderer refuses them).
	constexpr int32 MaxSide = 8192;

	// Modes of the fragment stage.
	enum EMode : GLint
	{
		ModeSolid = 0,
		ModeTexture = 1,
		ModeGlyph = 2,
		ModeRounded = 3,
	};

	// Pixels of the window map to clip space with y = 0 on the picture's first row. Colours come out
	// premultiplied so that blending over the premultiplied clear colour composes correctly.
	const char* const UIVertex = R"GLSL(#version 450 core
layout(location = 0) in vec2 InPosition;
layout(location = 1) in vec2 InUV;
uniform vec2 TargetSize;
out vec2 UV;
void main()
{
	UV = InUV;
	gl_Position = vec4(InPosition / TargetSize * 2.0 - 1.0, 0.0, 1.0);
}
)GLSL";

	const char* const UIFragment = R"GLSL(#version 450 core
in vec2 UV;
uniform int Mode;
uniform vec4 Tint;
uniform sampler2D Image;
uniform vec2 LocalSize;
uniform vec4 Radii;
uniform vec4 OutlineColor;
uniform float OutlineWidth;
out vec4 Color;
// Signed distance to a box of half size H with corner radii R (top-left, top-right, bottom-right,
// bottom-left), P from the centre.
float RoundedBoxDistance(vec2 P, vec2 H, vec4 R)
{
	float Radius = P.x < 0.0 ? (P.y < 0.0 ? R.x : R.w) : (P.y < 0.0 ? R.y : R.z);
	vec2 Q = abs(P) - H + Radius;
	return min(max(Q.x, Q.y), 0.0) + length(max(Q, 0.0)) - Radius;
}
void main()
{
	vec4 C = Tint;
	if (Mode == 1)
	{
		C *= texture(Image, UV);
	}
	else if (Mode == 2)
	{
		C.a *= texture(Image, UV).r;
	}
	else if (Mode == 3)
	{
		vec2 P = UV * LocalSize - LocalSize * 0.5;
		float D = RoundedBoxDistance(P, LocalSize * 0.5, Radii);
		float Inside = clamp(0.5 - D, 0.0, 1.0);
		float Fill = clamp(0.5 - (D + OutlineWidth), 0.0, 1.0);
		vec4 Outline = OutlineWidth > 0.0 ? OutlineColor : C;
		C = mix(Outline, C, OutlineWidth > 0.0 ? Fill : 1.0);
		C.a *= Inside;
	}
	Color = vec4(C.rgb * C.a, C.a);
}
)GLSL";
}

TUniquePtr<FGLSlateRenderer> FGLSlateRenderer::Create(FGLDevice& InDevice, FGLResourceCache& InResources, FString& OutError)
{
	TUniquePtr<FGLSlateRenderer> Renderer(new FGLSlateRenderer(InDevice, InResources));
	InDevice.MakeCurrent();
	if (!Renderer->Program.Build(UIVertex, {UIFragment}, OutError))
	{
		return nullptr;
	}
	glCreateVertexArrays(1, &Renderer->VertexArray);
	glCreateBuffers(1, &Renderer->VertexBuffer);
	glNamedBufferData(Renderer->VertexBuffer, GLsizeiptr(sizeof(float) * 4 * 6), nullptr, GL_DYNAMIC_DRAW);
	glVertexArrayVertexBuffer(Renderer->VertexArray, 0, Renderer->VertexBuffer, 0, GLsizei(sizeof(float) * 4));
	glEnableVertexArrayAttrib(Renderer->VertexArray, 0);
	glEnableVertexArrayAttrib(Renderer->VertexArray, 1);
	glVertexArrayAttribFormat(Renderer->VertexArray, 0, 2, GL_FLOAT, GL_FALSE, 0);
	glVertexArrayAttribFormat(Renderer->VertexArray, 1, 2, GL_FLOAT, GL_FALSE, GLuint(sizeof(float) * 2));
	glVertexArrayAttribBinding(Renderer->VertexArray, 0, 0);
	glVertexArrayAttribBinding(Renderer->VertexArray, 1, 0);
	return Renderer;
}

FGLSlateRenderer::~FGLSlateRenderer()
{
	// A renderer going away (also at exit, without a stop) leaves the drawing-less one in its place.
	if (&FSlateRenderer::Get() == this)
	{
		FSlateRenderer::Set(nullptr);
	}
	Device.MakeCurrent();
	for (const FAtlasPage& Page : AtlasPages)
	{
		if (Page.Texture != 0)
		{
			glDeleteTextures(1, &Page.Texture);
		}
	}
	if (Framebuffer != 0)
	{
		glDeleteFramebuffers(1, &Framebuffer);
	}
	if (ColorTexture != 0)
	{
		glDeleteTextures(1, &ColorTexture);
	}
	if (VertexBuffer != 0)
	{
		glDeleteBuffers(1, &VertexBuffer);
	}
	if (VertexArray != 0)
	{
		glDeleteVertexArrays(1, &VertexArray);
	}
}

bool FGLSlateRenderer::EnsureTarget(FIntPoint Size)
{
	if (Framebuffer != 0 && TargetSize == Size)
	{
		return true;
	}
	if (Framebuffer != 0)
	{
		glDeleteFramebuffers(1, &Framebuffer);
		glDeleteTextures(1, &ColorTexture);
		Framebuffer = 0;
		ColorTexture = 0;
	}
	glCreateTextures(GL_TEXTURE_2D, 1, &ColorTexture);
	glTextureStorage2D(ColorTexture, 1, GL_RGBA32F, Size.X, Size.Y);
	glCreateFramebuffers(1, &Framebuffer);
	glNamedFramebufferTexture(Framebuffer, GL_COLOR_ATTACHMENT0, ColorTexture, 0);
	if (glCheckNamedFramebufferStatus(Framebuffer, GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
	{
		UE_LOG(LogGLSlate, Warning, TEXT("UI target of %dx%d cannot be made"), Size.X, Size.Y);
		glDeleteFramebuffers(1, &Framebuffer);
		glDeleteTextures(1, &ColorTexture);
		Framebuffer = 0;
		ColorTexture = 0;
		return false;
	}
	TargetSize = Size;
	return true;
}

GLuint FGLSlateRenderer::GetAtlasTexture(int32 PageIndex)
{
	int32 W = 0;
	int32 H = 0;
	const uint8* Pixels = nullptr;
	uint64 Revision = 0;
	if (PageIndex < 0 || !FSlateFontAtlas::GetPage(PageIndex, W, H, Pixels, Revision) || !Pixels || W <= 0 || H <= 0)
	{
		return 0;
	}
	if (AtlasPages.Num() <= PageIndex)
	{
		AtlasPages.SetNum(PageIndex + 1);
	}
	FAtlasPage& Page = AtlasPages[PageIndex];
	if (Page.Texture == 0)
	{
		glCreateTextures(GL_TEXTURE_2D, 1, &Page.Texture);
		glTextureStorage2D(Page.Texture, 1, GL_R8, W, H);
		glTextureParameteri(Page.Texture, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
		glTextureParameteri(Page.Texture, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
		glTextureParameteri(Page.Texture, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
		glTextureParameteri(Page.Texture, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
	}
	if (Page.Revision != Revision)
	{
		glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
		glTextureSubImage2D(Page.Texture, 0, 0, 0, W, H, GL_RED, GL_UNSIGNED_BYTE, Pixels);
		glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
		Page.Revision = Revision;
	}
	return Page.Texture;
}

void FGLSlateRenderer::DrawQuad(const FVector2f Corners[4], const FVector2f UVs[4])
{
	// Corners: top-left, top-right, bottom-left, bottom-right.
	const int32 Order[6] = {0, 1, 2, 2, 1, 3};
	float Data[24];
	for (int32 i = 0; i < 6; ++i)
	{
		Data[i * 4 + 0] = Corners[Order[i]].X;
		Data[i * 4 + 1] = Corners[Order[i]].Y;
		Data[i * 4 + 2] = UVs[Order[i]].X;
		Data[i * 4 + 3] = UVs[Order[i]].Y;
	}
	glNamedBufferSubData(VertexBuffer, 0, GLsizeiptr(sizeof(Data)), Data);
	glDrawArrays(GL_TRIANGLES, 0, 6);
}

void FGLSlateRenderer::DrawElement(const FSlateDrawElement& Element)
{
	const FSlateRenderTransform& ToWindow = Element.GetRenderTransform();
	const FVector2D Size = Element.GetLocalSize();
	auto Corner = [&ToWindow](double X, double Y) {
		const FVector2D P = ToWindow.TransformPoint(FVector2D(X, Y));
		return FVector2f(float(P.X), float(P.Y));
	};
	const FLinearColor Tint = Element.GetTint();
	glUniform4f(Program.Uniform("Tint"), Tint.R, Tint.G, Tint.B, Tint.A);
	glUniform2f(Program.Uniform("LocalSize"), float(Size.X), float(Size.Y));

	using EType = FSlateDrawElement::EElementType;
	switch (Element.GetElementType())
	{
	case EType::ET_Box:
	case EType::ET_Border:
	case EType::ET_RoundedBox:
	{
		const FVector2f Quad[4] = {Corner(0, 0), Corner(Size.X, 0), Corner(0, Size.Y), Corner(Size.X, Size.Y)};
		FVector2f UVs[4] = {FVector2f(0.f, 0.f), FVector2f(1.f, 0.f), FVector2f(0.f, 1.f), FVector2f(1.f, 1.f)};
		GLint Mode = ModeSolid;
		if (Element.GetElementType() == EType::ET_RoundedBox)
		{
			Mode = ModeRounded;
			const FVector4f& R = Element.CornerRadii;
			glUniform4f(Program.Uniform("Radii"), R.X, R.Y, R.Z, R.W);
			const FLinearColor& O = Element.OutlineColor;
			glUniform4f(Program.Uniform("OutlineColor"), O.R, O.G, O.B, O.A);
			glUniform1f(Program.Uniform("OutlineWidth"), FMath::Max(0.f, Element.OutlineWidth));
		}
		else if (UTexture* Texture = Cast<UTexture>(Element.ResourceObject))
		{
			const FGLTexture* GLTexture = Resources.GetTexture(Texture);
			if (GLTexture && GLTexture->IsUsable() && GLTexture->Target == GL_TEXTURE_2D)
			{
				Mode = ModeTexture;
				glBindTextureUnit(0, GLTexture->Handle);
				if (Element.UVRegion.bIsValid)
				{
					const FVector2D Min = Element.UVRegion.Min;
					const FVector2D Max = Element.UVRegion.Max;
					UVs[0] = FVector2f(float(Min.X), float(Min.Y));
					UVs[1] = FVector2f(float(Max.X), float(Min.Y));
					UVs[2] = FVector2f(float(Min.X), float(Max.Y));
					UVs[3] = FVector2f(float(Max.X), float(Max.Y));
				}
			}
		}
		glUniform1i(Program.Uniform("Mode"), Mode);
		DrawQuad(Quad, UVs);
		break;
	}
	case EType::ET_Text:
	{
		glUniform1i(Program.Uniform("Mode"), ModeGlyph);
		for (const FSlateGlyphQuad& Glyph : Element.Glyphs)
		{
			const GLuint Atlas = GetAtlasTexture(Glyph.AtlasIndex);
			if (Atlas == 0)
			{
				continue;
			}
			glBindTextureUnit(0, Atlas);
			const double X0 = Glyph.Position.X;
			const double Y0 = Glyph.Position.Y;
			const double X1 = X0 + Glyph.Size.X;
			const double Y1 = Y0 + Glyph.Size.Y;
			const FVector2f Quad[4] = {Corner(X0, Y0), Corner(X1, Y0), Corner(X0, Y1), Corner(X1, Y1)};
			const FVector2f UVs[4] = {Glyph.UVMin, FVector2f(Glyph.UVMax.X, Glyph.UVMin.Y), FVector2f(Glyph.UVMin.X, Glyph.UVMax.Y), Glyph.UVMax};
			DrawQuad(Quad, UVs);
		}
		break;
	}
	case EType::ET_Line:
	{
		glUniform1i(Program.Uniform("Mode"), ModeSolid);
		const double Half = 0.5 * FMath::Max(1.0, double(Element.Thickness));
		const FVector2f NoUV[4];
		for (int32 i = 0; i + 1 < Element.Points.Num(); ++i)
		{
			const FVector2D A = ToWindow.TransformPoint(Element.Points[i]);
			const FVector2D B = ToWindow.TransformPoint(Element.Points[i + 1]);
			const FVector2D Along = (B - A).GetSafeNormal();
			if (Along.IsZero())
			{
				continue;
			}
			const FVector2D Side(-Along.Y * Half, Along.X * Half);
			const FVector2f Quad[4] = {FVector2f(A - Side), FVector2f(B - Side), FVector2f(A + Side), FVector2f(B + Side)};
			DrawQuad(Quad, NoUV);
		}
		break;
	}
	case EType::ET_Gradient:
	default:
		// Gradients are drawn as the colour of their first stop.
		if (Element.GradientStops.Num() > 0)
		{
			const FLinearColor& C = Element.GradientStops[0].Value;
			glUniform4f(Program.Uniform("Tint"), C.R, C.G, C.B, C.A);
			glUniform1i(Program.Uniform("Mode"), ModeSolid);
			const FVector2f Quad[4] = {Corner(0, 0), Corner(Size.X, 0), Corner(0, Size.Y), Corner(Size.X, Size.Y)};
			const FVector2f NoUV[4];
			DrawQuad(Quad, NoUV);
		}
		break;
	}
}

bool FGLSlateRenderer::DrawElementsToPixels(const FSlateWindowElementList& Elements, FIntPoint Size, const FLinearColor& ClearColor, TArray<FLinearColor>& OutPixels)
{
	OutPixels.Reset();
	if (Size.X <= 0 || Size.Y <= 0 || Size.X > MaxSide || Size.Y > MaxSide)
	{
		UE_LOG(LogGLSlate, Warning, TEXT("UI picture of %dx%d refused"), Size.X, Size.Y);
		return false;
	}
	Device.MakeCurrent();
	if (!EnsureTarget(Size))
	{
		return false;
	}
	glBindFramebuffer(GL_FRAMEBUFFER, Framebuffer);
	glViewport(0, 0, Size.X, Size.Y);
	const float Clear[4] = {ClearColor.R * ClearColor.A, ClearColor.G * ClearColor.A, ClearColor.B * ClearColor.A, ClearColor.A};
	glClearNamedFramebufferfv(Framebuffer, GL_COLOR, 0, Clear);
	glDisable(GL_DEPTH_TEST);
	glDisable(GL_CULL_FACE);
	glDisable(GL_STENCIL_TEST);
	glEnable(GL_BLEND);
	glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
	glEnable(GL_SCISSOR_TEST);
	Program.Use();
	glUniform2f(Program.Uniform("TargetSize"), float(Size.X), float(Size.Y));
	glUniform1i(Program.Uniform("Image"), 0);
	glBindVertexArray(VertexArray);

	// Layer order; elements of one layer in the order they were added.
	TArray<const FSlateDrawElement*> Sorted;
	for (const FSlateDrawElement& Element : Elements.GetDrawElements())
	{
		Sorted.Add(&Element);
	}
	Algo::StableSort(Sorted, [](const FSlateDrawElement* A, const FSlateDrawElement* B) { return A->GetLayer() < B->GetLayer(); });
	for (const FSlateDrawElement* Element : Sorted)
	{
		// Clipped to the bounding rectangle of its clipping zone (the picture when it has none).
		int32 X0 = 0;
		int32 Y0 = 0;
		int32 X1 = Size.X;
		int32 Y1 = Size.Y;
		if (const FSlateClippingZone* Zone = Elements.GetClippingZone(Element->GetClippingIndex()))
		{
			const FSlateRect& Box = Zone->GetBoundingBox();
			X0 = FMath::Clamp(int32(std::floor(Box.Left)), 0, Size.X);
			Y0 = FMath::Clamp(int32(std::floor(Box.Top)), 0, Size.Y);
			X1 = FMath::Clamp(int32(std::ceil(Box.Right)), X0, Size.X);
			Y1 = FMath::Clamp(int32(std::ceil(Box.Bottom)), Y0, Size.Y);
		}
		if (X1 <= X0 || Y1 <= Y0)
		{
			continue;
		}
		glScissor(X0, Y0, X1 - X0, Y1 - Y0);
		DrawElement(*Element);
	}
	glDisable(GL_SCISSOR_TEST);
	glDisable(GL_BLEND);
	glBindVertexArray(0);
	glBindFramebuffer(GL_FRAMEBUFFER, 0);

	OutPixels.SetNumUninitialized(Size.X * Size.Y);
	glGetTextureImage(ColorTexture, 0, GL_RGBA, GL_FLOAT, GLsizei(int64(Size.X) * Size.Y * int64(sizeof(FLinearColor))), OutPixels.GetData());
	// Back to straight alpha.
	for (FLinearColor& P : OutPixels)
	{
		if (P.A > 0.f)
		{
			P.R /= P.A;
			P.G /= P.A;
			P.B /= P.A;
		}
		else
		{
			P = FLinearColor(0.f, 0.f, 0.f, 0.f);
		}
	}
	return true;
}
