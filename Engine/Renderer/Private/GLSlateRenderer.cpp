/*
 * Turns a list of Slate draw elements into quads and draws them with OpenGL, over a framebuffer
 * the caller names or into a float target that is read back as pixels. BuildQuads sorts and clips
 * the elements, AddElement cuts them into quads, AddQuad packs these into batches, and Draw
 * submits the batches in order. PrepareOverlay builds and digests a list that PaintPreparedOverlay
 * draws later, so the two must be called in that order with the same size. The paths share the
 * atlas textures, the buffers and the two programs, and need the device's context to be current.
 */
#include "GLSlateRenderer.h"

#include "Algo/StableSort.h"
#include "Engine/Texture.h"
#include "Fonts/SlateFontAtlas.h"
#include "FrameDigest.h"
#include "GLDevice.h"
#include "GLResources.h"
#include "Rendering/DrawElements.h"
#include "Templates/Casts.h"

#include <cmath>
#include <cstddef>

DEFINE_LOG_CATEGORY_STATIC(LogGLSlate, Log, All);

namespace
{
	// Pictures beyond this are refused (as the scene renderer refuses them).
	constexpr int32 MaxSide = 8192;
	// Quads of one element list beyond this are dropped (a list this large is a fault upstream).
	constexpr int32 MaxQuads = 4 * 1024 * 1024;

	// Modes of the fragment stage.
	enum EMode : int32
	{
		// The numbers are repeated as literals in UIFragment, so both places must change together.
		// The mode travels as a float vertex attribute and is rounded back to an integer in
		// UIVertex.
		ModeSolid = 0,
		ModeTexture = 1,
		ModeGlyph = 2,
		ModeRounded = 3,
		ModeRoundedImage = 4,
	};

	// Pixels of the list map to clip space; Flip puts the list's first row at the framebuffer's top
	// (frames drawn upwards) or bottom (pictures read top row first). Colours come out
	// premultiplied so that blending over premultiplied colour composes correctly. Built twice: with
	// SHAPED for batches holding rounded boxes, and without it for the rest (solid, picture and glyph
	// quads), whose fewer inputs and plainer fragment stage cost far less on a software driver.
	const char* const UIVertex = R"GLSL(#version 450 core
layout(location = 0) in vec2 InPosition;
layout(location = 2) in vec4 InColor;
layout(location = 3) in vec2 InModeOutline;
layout(location = 7) in vec2 InTexUV;
uniform vec2 TargetSize;
uniform float Flip;
out vec2 TexUV;
out vec4 Tint;
flat out int Mode;
#ifdef SHAPED
layout(location = 1) in vec2 InUV;
layout(location = 4) in vec2 InLocalSize;
layout(location = 5) in vec4 InRadii;
layout(location = 6) in vec4 InOutlineColor;
out vec2 UV;
flat out float OutlineWidth;
flat out vec2 LocalSize;
flat out vec4 Radii;
flat out vec4 OutlineColor;
#endif
void main()
{
	TexUV = InTexUV;
	Tint = InColor;
	Mode = int(InModeOutline.x + 0.5);
#ifdef SHAPED
	UV = InUV;
	OutlineWidth = InModeOutline.y;
	LocalSize = InLocalSize;
	Radii = InRadii;
	OutlineColor = InOutlineColor;
#endif
	vec2 P = InPosition / TargetSize * 2.0 - 1.0;
	gl_Position = vec4(P.x, P.y * Flip, 0.0, 1.0);
}
)GLSL";

	// Colours stay in straight alpha until the last line multiplies by C.a. For a rounded box D is
	// negative inside. With OutlineWidth 2, a pixel at D = -1 gets Inside 1 and Fill 0, so it
	// shows the outline; at D = -5 Fill is 1 and the box's own colour shows.
	const char* const UIFragment = R"GLSL(#version 450 core
in vec2 TexUV;
in vec4 Tint;
flat in int Mode;
uniform sampler2D Image;
out vec4 Color;
#ifdef SHAPED
in vec2 UV;
flat in float OutlineWidth;
flat in vec2 LocalSize;
flat in vec4 Radii;
flat in vec4 OutlineColor;
// Signed distance to a box of half size H with corner radii R (top-left, top-right, bottom-right,
// bottom-left), P from the centre.
float RoundedBoxDistance(vec2 P, vec2 H, vec4 R)
{
	float Radius = P.x < 0.0 ? (P.y < 0.0 ? R.x : R.w) : (P.y < 0.0 ? R.y : R.z);
	vec2 Q = abs(P) - H + Radius;
	return min(max(Q.x, Q.y), 0.0) + length(max(Q, 0.0)) - Radius;
}
#endif
void main()
{
	vec4 C = Tint;
	if (Mode == 1)
	{
		C *= texture(Image, TexUV);
	}
	else if (Mode == 2)
	{
		C.a *= texture(Image, TexUV).r;
	}
#ifdef SHAPED
	else if (Mode == 3 || Mode == 4)
	{
		// A rounded picture: the picture's pixels, shaped (and outlined) as a rounded box.
		if (Mode == 4)
		{
			C *= texture(Image, TexUV);
		}
		vec2 P = UV * LocalSize - LocalSize * 0.5;
		float D = RoundedBoxDistance(P, LocalSize * 0.5, Radii);
		float Inside = clamp(0.5 - D, 0.0, 1.0);
		float Fill = clamp(0.5 - (D + OutlineWidth), 0.0, 1.0);
		vec4 Outline = OutlineWidth > 0.0 ? OutlineColor : C;
		C = mix(Outline, C, OutlineWidth > 0.0 ? Fill : 1.0);
		C.a *= Inside;
	}
#endif
	Color = vec4(C.rgb * C.a, C.a);
}
)GLSL";

	// Comparing floats exactly works here because the modes are small integers, which a float
	// holds without rounding.
	bool IsShaped(float Mode) { return Mode == float(ModeRounded) || Mode == float(ModeRoundedImage); }

	// One row of the vertex layout: shader location, number of floats, and byte offset in FVertex.
	// The locations must match the layout qualifiers in UIVertex.
	struct FAttribute
	{
		GLuint Location;
		GLint Size;
		size_t Offset;
	};
}

TUniquePtr<FGLSlateRenderer> FGLSlateRenderer::Create(FGLDevice& InDevice, FGLResourceCache& InResources, FString& OutError)
{
	TUniquePtr<FGLSlateRenderer> Renderer(new FGLSlateRenderer(InDevice, InResources));
	InDevice.MakeCurrent();
	// Both programs come from the same two sources; the define switches on the SHAPED parts. If
	// either fails, the caller gets null and the log in OutError.
	if (!Renderer->Program.Build(UIVertex, {UIFragment}, OutError) || !Renderer->ShapedProgram.Build(UIVertex, {UIFragment}, OutError, "#define SHAPED 1\n"))
	{
		return nullptr;
	}
	glCreateVertexArrays(1, &Renderer->VertexArray);
	glCreateBuffers(1, &Renderer->VertexBuffer);
	glCreateBuffers(1, &Renderer->IndexBuffer);
	// The buffers have no storage yet. The vertex array refers to them by name, so Draw can give
	// them new storage later without attaching them again.
	glVertexArrayVertexBuffer(Renderer->VertexArray, 0, Renderer->VertexBuffer, 0, GLsizei(sizeof(FVertex)));
	glVertexArrayElementBuffer(Renderer->VertexArray, Renderer->IndexBuffer);
	const FAttribute Attributes[] = {
		{0, 2, offsetof(FVertex, X)},
		{1, 2, offsetof(FVertex, U)},
		{2, 4, offsetof(FVertex, R)},
		{3, 2, offsetof(FVertex, Mode)},
		{4, 2, offsetof(FVertex, LocalW)},
		{5, 4, offsetof(FVertex, Radii)},
		{6, 4, offsetof(FVertex, OR)},
		{7, 2, offsetof(FVertex, TU)},
	};
	for (const FAttribute& A : Attributes)
	{
		// The attributes are enabled for both programs. The plain one does not declare locations
		// 1, 4, 5 and 6, so a single vertex layout serves both.
		glEnableVertexArrayAttrib(Renderer->VertexArray, A.Location);
		glVertexArrayAttribFormat(Renderer->VertexArray, A.Location, A.Size, GL_FLOAT, GL_FALSE, GLuint(A.Offset));
		glVertexArrayAttribBinding(Renderer->VertexArray, A.Location, 0);
	}
	return Renderer;
}

FGLSlateRenderer::~FGLSlateRenderer()
{
	// A renderer going away (also at exit, without a stop) leaves the drawing-less one in its place.
	if (&FSlateRenderer::Get() == this)
	{
		FSlateRenderer::Set(nullptr);
	}
	// Deleting GL objects acts on the current context, so the device's own has to be current
	// first.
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
	// glDeleteBuffers ignores names that are zero, so these need no check of their own.
	const GLuint Buffers[2] = {VertexBuffer, IndexBuffer};
	glDeleteBuffers(2, Buffers);
	if (VertexArray != 0)
	{
		glDeleteVertexArrays(1, &VertexArray);
	}
}

// Keeps the read-back target at exactly the requested size. Storage made by glTextureStorage2D
// cannot be resized, so another size means deleting and remaking both objects. After a failure
// both names are zero, which makes the next call try again instead of taking a broken target for a
// ready one.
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
	// Float channels keep values above 1 and avoid rounding to 8 bits before DrawElementsToPixels
	// divides by alpha.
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

// Gives the texture of a font atlas page, made on first use and uploaded again when the page's
// revision differs from the stored one. Returns 0, leaving OutKey untouched, when the page cannot
// be had. The key digests page and revision, so it changes with the glyph pixels although the GL
// name stays the same.
GLuint FGLSlateRenderer::GetAtlasTexture(int32 PageIndex, uint64& OutKey)
{
	int32 W = 0;
	int32 H = 0;
	const uint8* Pixels = nullptr;
	uint64 Revision = 0;
	if (PageIndex < 0 || !FSlateFontAtlas::GetPage(PageIndex, W, H, Pixels, Revision) || !Pixels || W <= 0 || H <= 0)
	{
		return 0;
	}
	FFrameDigest Key;
	Key.Add(PageIndex, Revision);
	OutKey = Key.Get();
	if (AtlasPages.Num() <= PageIndex)
	{
		// Pages may be asked for out of order: asking for page 2 first makes three entries, and
		// the other two wait for their own first request.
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
		// Rows are W single bytes with no padding. Under the default alignment of 4, a row of 30
		// bytes would be read as 32 and the glyphs would come out skewed. The default is put back
		// afterwards for other uploads.
		glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
		glTextureSubImage2D(Page.Texture, 0, 0, 0, W, H, GL_RED, GL_UNSIGNED_BYTE, Pixels);
		glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
		Page.Revision = Revision;
	}
	return Page.Texture;
}

// Appends four vertices in the order top-left, top-right, bottom-left, bottom-right, which the
// index pattern in Draw relies on. Just the last batch is considered for joining, since joining an
// earlier one would change the painting order. The returned pointer lets the caller fill in the
// shape fields, and holds until the next quad is added, as the array may move. It is null when the
// list is full.
FGLSlateRenderer::FVertex* FGLSlateRenderer::AddQuad(FQuadList& List, GLuint Texture, uint64 TextureKey, const FIntRect& Scissor, const FVector2f Corners[4],
	const FVector2f UVs[4], const FLinearColor Colors[4], float Mode)
{
	TArray<FVertex>& Vertices = List.Vertices;
	if (Vertices.Num() / 4 >= MaxQuads)
	{
		return nullptr;
	}
	// A quad joins the last batch when it shares its clipping and its texture (solid quads sample
	// nothing, so any texture will do for them).
	FBatch* Batch = List.Batches.Num() > 0 ? &List.Batches.Last() : nullptr;
	// With equal clipping, a solid quad, a glyph of page A and another solid quad share one batch,
	// which takes A's texture at the second quad. A glyph of page B then opens a new batch.
	const bool bFits = Batch && Batch->Scissor == Scissor && (Texture == 0 || Batch->Texture == 0 || Batch->Texture == Texture);
	if (!bFits)
	{
		Batch = &List.Batches.AddDefaulted_GetRef();
		Batch->Scissor = Scissor;
		Batch->FirstQuad = Vertices.Num() / 4;
	}
	// A solid quad must not write its 0 here, or earlier quads of the batch would lose their
	// picture.
	if (Texture != 0)
	{
		Batch->Texture = Texture;
		Batch->TextureKey = TextureKey;
	}
	// One rounded quad moves its whole batch to the shaped program, which handles the plain modes
	// as well.
	Batch->bShaped |= IsShaped(Mode);
	++Batch->NumQuads;
	const int32 First = Vertices.Num();
	// The memory starts out undefined, so the loop has to set each field. PrepareOverlay digests
	// the raw bytes, and a field left unset would make equal lists give different digests.
	Vertices.AddUninitialized(4);
	FVertex* Out = &Vertices[First];
	for (int32 i = 0; i < 4; ++i)
	{
		FVertex& V = Out[i];
		V.X = Corners[i].X;
		V.Y = Corners[i].Y;
		V.U = UVs[i].X;
		V.V = UVs[i].Y;
		V.TU = UVs[i].X;
		V.TV = UVs[i].Y;
		V.R = Colors[i].R;
		V.G = Colors[i].G;
		V.B = Colors[i].B;
		V.A = Colors[i].A;
		V.Mode = Mode;
		V.OutlineWidth = 0.f;
		V.LocalW = 0.f;
		V.LocalH = 0.f;
		V.Radii[0] = V.Radii[1] = V.Radii[2] = V.Radii[3] = 0.f;
		V.OR = V.OG = V.OB = V.OA = 0.f;
	}
	return Out;
}

// Finds the GL texture for an element's image, with UVs in AddQuad's corner order. On false the
// texture is 0 and the UVs span the unit square, so the caller can still draw a plain tinted quad.
// Targets other than GL_TEXTURE_2D are turned down because the shader samples a sampler2D.
bool FGLSlateRenderer::ResolveImage(const FSlateDrawElement& Element, GLuint& OutTexture, uint64& OutKey, FVector2f OutUVs[4])
{
	OutTexture = 0;
	OutKey = 0;
	OutUVs[0] = FVector2f(0.f, 0.f);
	OutUVs[1] = FVector2f(1.f, 0.f);
	OutUVs[2] = FVector2f(0.f, 1.f);
	OutUVs[3] = FVector2f(1.f, 1.f);
	UTexture* Image = Cast<UTexture>(Element.ResourceObject);
	const FGLTexture* GLTexture = Image ? Resources.GetTexture(Image) : nullptr;
	if (!GLTexture || !GLTexture->IsUsable() || GLTexture->Target != GL_TEXTURE_2D)
	{
		return false;
	}
	OutTexture = GLTexture->Handle;
	FFrameDigest Key;
	Key.AddTexture(Image);
	OutKey = Key.Get();
	if (Element.UVRegion.bIsValid)
	{
		const FVector2D Min = Element.UVRegion.Min;
		const FVector2D Max = Element.UVRegion.Max;
		OutUVs[0] = FVector2f(float(Min.X), float(Min.Y));
		OutUVs[1] = FVector2f(float(Max.X), float(Min.Y));
		OutUVs[2] = FVector2f(float(Min.X), float(Max.Y));
		OutUVs[3] = FVector2f(float(Max.X), float(Max.Y));
	}
	return true;
}

// Converts one element into quads in window pixels. Elements that yield nothing, such as a
// gradient without stops, simply leave the list as it was.
void FGLSlateRenderer::AddElement(FQuadList& List, const FSlateDrawElement& Element, const FIntRect& Scissor)
{
	const FSlateRenderTransform& ToWindow = Element.GetRenderTransform();
	const FVector2D Size = Element.GetLocalSize();
	// Each corner goes through the transform by itself, so a rotated element becomes a slanted
	// quad.
	auto Corner = [&ToWindow](double X, double Y) {
		const FVector2D P = ToWindow.TransformPoint(FVector2D(X, Y));
		return FVector2f(float(P.X), float(P.Y));
	};
	const FLinearColor Tint = Element.GetTint();
	const FLinearColor Flat[4] = {Tint, Tint, Tint, Tint};
	const FVector2f UnitUVs[4] = {FVector2f(0.f, 0.f), FVector2f(1.f, 0.f), FVector2f(0.f, 1.f), FVector2f(1.f, 1.f)};

	using EType = FSlateDrawElement::EElementType;
	switch (Element.GetElementType())
	{
	case EType::ET_Box:
	case EType::ET_Border:
	{
		const FVector2f Quad[4] = {Corner(0, 0), Corner(Size.X, 0), Corner(0, Size.Y), Corner(Size.X, Size.Y)};
		FVector2f UVs[4];
		GLuint Texture = 0;
		uint64 TextureKey = 0;
		const bool bImage = ResolveImage(Element, Texture, TextureKey, UVs);
		AddQuad(List, Texture, TextureKey, Scissor, Quad, UVs, Flat, bImage ? ModeTexture : ModeSolid);
		break;
	}
	case EType::ET_RoundedBox:
	{
		const FVector2f Quad[4] = {Corner(0, 0), Corner(Size.X, 0), Corner(0, Size.Y), Corner(Size.X, Size.Y)};
		FVector2f TexUVs[4];
		GLuint Texture = 0;
		uint64 TextureKey = 0;
		const bool bImage = ResolveImage(Element, Texture, TextureKey, TexUVs);
		// The unit UVs tell the shader where in the box a pixel lies, for the distance to the
		// edge. The picture's own coordinates go into TU and TV below, so a UV region does not
		// distort the rounded shape.
		if (FVertex* Out = AddQuad(List, Texture, TextureKey, Scissor, Quad, UnitUVs, Flat, bImage ? ModeRoundedImage : ModeRounded))
		{
			const FVector4f& R = Element.CornerRadii;
			const FLinearColor& O = Element.OutlineColor;
			for (int32 i = 0; i < 4; ++i)
			{
				FVertex& V = Out[i];
				V.TU = TexUVs[i].X;
				V.TV = TexUVs[i].Y;
				V.OutlineWidth = FMath::Max(0.f, Element.OutlineWidth);
				// The size is the local one, before the transform, so radii and outline width
				// scale together with the box.
				V.LocalW = float(Size.X);
				V.LocalH = float(Size.Y);
				V.Radii[0] = R.X;
				V.Radii[1] = R.Y;
				V.Radii[2] = R.Z;
				V.Radii[3] = R.W;
				V.OR = O.R;
				V.OG = O.G;
				V.OB = O.B;
				V.OA = O.A;
			}
		}
		break;
	}
	case EType::ET_Text:
		for (const FSlateGlyphQuad& Glyph : Element.Glyphs)
		{
			uint64 AtlasKey = 0;
			const GLuint Atlas = GetAtlasTexture(Glyph.AtlasIndex, AtlasKey);
			// A glyph without a page is left out and the rest of the text is still drawn.
			if (Atlas == 0)
			{
				continue;
			}
			const double X0 = Glyph.Position.X;
			const double Y0 = Glyph.Position.Y;
			const double X1 = X0 + Glyph.Size.X;
			const double Y1 = Y0 + Glyph.Size.Y;
			const FVector2f Quad[4] = {Corner(X0, Y0), Corner(X1, Y0), Corner(X0, Y1), Corner(X1, Y1)};
			const FVector2f UVs[4] = {Glyph.UVMin, FVector2f(Glyph.UVMax.X, Glyph.UVMin.Y), FVector2f(Glyph.UVMin.X, Glyph.UVMax.Y), Glyph.UVMax};
			AddQuad(List, Atlas, AtlasKey, Scissor, Quad, UVs, Flat, ModeGlyph);
		}
		break;
	case EType::ET_Line:
	{
		// The points are transformed before widening, so the thickness counts window pixels and is
		// at least 1. A segment from (10, 5) to (20, 5) with thickness 2 has Side (0, 1) and
		// covers rows 4 to 6.
		const double Half = 0.5 * FMath::Max(1.0, double(Element.Thickness));
		for (int32 i = 0; i + 1 < Element.Points.Num(); ++i)
		{
			const FVector2D A = ToWindow.TransformPoint(Element.Points[i]);
			const FVector2D B = ToWindow.TransformPoint(Element.Points[i + 1]);
			const FVector2D Along = (B - A).GetSafeNormal();
			// Coinciding points give no direction to widen across.
			if (Along.IsZero())
			{
				continue;
			}
			const FVector2D Side(-Along.Y * Half, Along.X * Half);
			const FVector2f Quad[4] = {FVector2f(A - Side), FVector2f(B - Side), FVector2f(A + Side), FVector2f(B + Side)};
			AddQuad(List, 0, 0, Scissor, Quad, UnitUVs, Flat, ModeSolid);
		}
		break;
	}
	case EType::ET_Gradient:
	default:
	{
		// A band between each two stops, its colours blended along the orientation; before the
		// first stop and after the last the end colours hold.
		const TArray<TPair<float, FLinearColor>>& Stops = Element.GradientStops;
		if (Stops.Num() == 0)
		{
			break;
		}
		const bool bHorizontal = Element.GradientOrientation == Orient_Horizontal;
		const double Length = bHorizontal ? Size.X : Size.Y;
		// Stop positions are distances in local units, not fractions. With Length 100 and stops at
		// 20 and 80 the bands are 0-20, 20-80 and 80-100, the outer two in one colour. A stop at 0
		// makes the leading band empty, and it is dropped here.
		auto Band = [&](double From, double To, const FLinearColor& A, const FLinearColor& B) {
			From = FMath::Clamp(From, 0.0, Length);
			To = FMath::Clamp(To, 0.0, Length);
			if (To <= From)
			{
				return;
			}
			const FLinearColor CA = A * Tint;
			const FLinearColor CB = B * Tint;
			if (bHorizontal)
			{
				const FVector2f Quad[4] = {Corner(From, 0), Corner(To, 0), Corner(From, Size.Y), Corner(To, Size.Y)};
				const FLinearColor Colors[4] = {CA, CB, CA, CB};
				AddQuad(List, 0, 0, Scissor, Quad, UnitUVs, Colors, ModeSolid);
			}
			else
			{
				const FVector2f Quad[4] = {Corner(0, From), Corner(Size.X, From), Corner(0, To), Corner(Size.X, To)};
				const FLinearColor Colors[4] = {CA, CA, CB, CB};
				AddQuad(List, 0, 0, Scissor, Quad, UnitUVs, Colors, ModeSolid);
			}
		};
		Band(0.0, Stops[0].Key, Stops[0].Value, Stops[0].Value);
		for (int32 i = 0; i + 1 < Stops.Num(); ++i)
		{
			Band(Stops[i].Key, Stops[i + 1].Key, Stops[i].Value, Stops[i + 1].Value);
		}
		Band(Stops.Last().Key, Length, Stops.Last().Value, Stops.Last().Value);
		break;
	}
	}
}

// Uploads the list and issues one draw call per batch into whatever framebuffer is bound, so the
// caller binds the target first. An empty list returns before any GL state is touched, with the
// counters already at zero.
void FGLSlateRenderer::Draw(const FQuadList& List, FIntPoint Size, bool bTopRowLast)
{
	const TArray<FVertex>& Vertices = List.Vertices;
	LastDrawCalls = 0;
	LastQuads = Vertices.Num() / 4;
	if (LastQuads == 0)
	{
		return;
	}
	// Stream the vertices; the index buffer (two triangles per quad) only grows.
	const int64 Bytes = int64(Vertices.Num()) * int64(sizeof(FVertex));
	if (Bytes > VertexCapacity)
	{
		// At least doubling keeps reallocations rare: from 1000 bytes, a need of 1100 gives 2000,
		// and a need of 5000 gives 5000.
		VertexCapacity = FMath::Max<int64>(Bytes, VertexCapacity * 2);
	}
	// New storage each time, so the driver need not wait for the last list's draws.
	glNamedBufferData(VertexBuffer, GLsizeiptr(VertexCapacity), nullptr, GL_STREAM_DRAW);
	glNamedBufferSubData(VertexBuffer, 0, GLsizeiptr(Bytes), Vertices.GetData());
	// The index pattern is the same for any list, so it is rebuilt just when more quads are needed
	// than it covers.
	if (LastQuads > IndexQuads)
	{
		IndexQuads = FMath::Max(LastQuads, IndexQuads * 2);
		TArray<uint32> Indices;
		Indices.SetNumUninitialized(IndexQuads * 6);
		for (int32 Q = 0; Q < IndexQuads; ++Q)
		{
			// Quad 1 has vertices 4 to 7 and gets the triangles 4, 5, 6 and 6, 5, 7, which share
			// the diagonal from top-right to bottom-left.
			const uint32 B = uint32(Q) * 4;
			uint32* I = &Indices[Q * 6];
			I[0] = B;
			I[1] = B + 1;
			I[2] = B + 2;
			I[3] = B + 2;
			I[4] = B + 1;
			I[5] = B + 3;
		}
		glNamedBufferData(IndexBuffer, GLsizeiptr(int64(Indices.Num()) * int64(sizeof(uint32))), Indices.GetData(), GL_STATIC_DRAW);
	}

	glViewport(0, 0, Size.X, Size.Y);
	glDisable(GL_DEPTH_TEST);
	glDepthMask(GL_FALSE);
	// Flip reverses the winding of the triangles, so culling would drop quads in one of the two
	// orientations.
	glDisable(GL_CULL_FACE);
	glDisable(GL_STENCIL_TEST);
	glEnable(GL_BLEND);
	glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
	glEnable(GL_SCISSOR_TEST);
	// Uniforms belong to a program, so both need them set. The plain program comes last and
	// therefore stays in use, which is what bShapedInUse starts from below; swapping the order
	// would draw the first plain batches with the wrong program.
	for (FGLProgram* Each : {&ShapedProgram, &Program})
	{
		Each->Use();
		glUniform2f(Each->Uniform("TargetSize"), float(Size.X), float(Size.Y));
		// The list's rows run downwards; a frame's upwards.
		glUniform1f(Each->Uniform("Flip"), bTopRowLast ? -1.f : 1.f);
		glUniform1i(Each->Uniform("Image"), 0);
	}
	bool bShapedInUse = false;
	glBindVertexArray(VertexArray);
	// A value unlike a real name, so the first batch binds its texture even when that is 0.
	GLuint Bound = ~0u;
	for (const FBatch& Batch : List.Batches)
	{
		if (Batch.bShaped != bShapedInUse)
		{
			(Batch.bShaped ? ShapedProgram : Program).Use();
			bShapedInUse = Batch.bShaped;
		}
		const FIntRect& S = Batch.Scissor;
		// Scissor rows count from the framebuffer's first row. In a frame 100 high drawn upwards,
		// list rows 10 to 30 start at 100 - 30 = 70.
		const int32 Y = bTopRowLast ? Size.Y - S.Max.Y : S.Min.Y;
		glScissor(S.Min.X, Y, S.Max.X - S.Min.X, S.Max.Y - S.Min.Y);
		if (Batch.Texture != Bound)
		{
			glBindTextureUnit(0, Batch.Texture);
			Bound = Batch.Texture;
		}
		// The last argument is a byte offset into the index buffer: a batch starting at quad 3
		// begins at 3 * 6 * 4 = 72.
		glDrawElements(GL_TRIANGLES, GLsizei(Batch.NumQuads * 6), GL_UNSIGNED_INT,
			reinterpret_cast<const void*>(static_cast<uintptr_t>(int64(Batch.FirstQuad) * 6 * int64(sizeof(uint32)))));
		++LastDrawCalls;
	}
	// Depth test, face culling and stencil test stay off after this.
	glDisable(GL_SCISSOR_TEST);
	glDisable(GL_BLEND);
	glDepthMask(GL_TRUE);
	glBindVertexArray(0);
	glBindTextureUnit(0, 0);
	glUseProgram(0);
}

// Rebuilds Out from nothing. It can create and fill atlas textures on the way, so it needs a
// current context even though it draws nothing. Sorted holds pointers into Elements and is emptied
// at the end so that none outlast the list.
void FGLSlateRenderer::BuildQuads(FIntPoint Size, const FSlateWindowElementList& Elements, FQuadList& Out)
{
	Out.Reset();
	// Layer order; elements of one layer in the order they were added.
	Sorted.Reset();
	for (const FSlateDrawElement& Element : Elements.GetDrawElements())
	{
		Sorted.Add(&Element);
	}
	Algo::StableSort(Sorted, [](const FSlateDrawElement* A, const FSlateDrawElement* B) { return A->GetLayer() < B->GetLayer(); });
	for (const FSlateDrawElement* Element : Sorted)
	{
		// Clipped to the bounding rectangle of its clipping zone (the picture when it has none).
		FIntRect Scissor(0, 0, Size.X, Size.Y);
		if (const FSlateClippingZone* Zone = Elements.GetClippingZone(Element->GetClippingIndex()))
		{
			const FSlateRect& Box = Zone->GetBoundingBox();
			// A non-finite edge becomes Lo, since casting it to an integer is undefined. Edges
			// round outwards, keeping partly covered pixels: 10.3 to 20.2 becomes 10 to 21. The
			// maximum is held at or above the minimum, so a box at 150 to 180 in a picture 100
			// wide becomes 100 to 100, and is skipped below.
			const auto Clamp = [](double V, int32 Lo, int32 Hi) { return FMath::IsFinite(V) ? FMath::Clamp(int32(V), Lo, Hi) : Lo; };
			Scissor.Min.X = Clamp(std::floor(Box.Left), 0, Size.X);
			Scissor.Min.Y = Clamp(std::floor(Box.Top), 0, Size.Y);
			Scissor.Max.X = Clamp(std::ceil(Box.Right), Scissor.Min.X, Size.X);
			Scissor.Max.Y = Clamp(std::ceil(Box.Bottom), Scissor.Min.Y, Size.Y);
		}
		if (Scissor.Max.X <= Scissor.Min.X || Scissor.Max.Y <= Scissor.Min.Y)
		{
			continue;
		}
		AddElement(Out, *Element, Scissor);
	}
	Sorted.Reset();
}

// Builds and draws in one go without clearing, so the elements land on top of what the target
// holds. The caller must have made the context current. It works in Quads, leaving a list made by
// PrepareOverlay intact, and ends with framebuffer 0 bound.
bool FGLSlateRenderer::DrawElementsOver(GLuint TargetFramebuffer, FIntPoint Size, const FSlateWindowElementList& Elements, bool bTopRowLast)
{
	if (Size.X <= 0 || Size.Y <= 0 || Size.X > MaxSide || Size.Y > MaxSide)
	{
		UE_LOG(LogGLSlate, Warning, TEXT("UI picture of %dx%d refused"), Size.X, Size.Y);
		return false;
	}
	BuildQuads(Size, Elements, Quads);
	glBindFramebuffer(GL_FRAMEBUFFER, TargetFramebuffer);
	Draw(Quads, Size, bTopRowLast);
	glBindFramebuffer(GL_FRAMEBUFFER, 0);
	return true;
}

// True when a single opaque, upright, unclipped solid quad spans the whole picture. Its place in
// the list does not matter, as blending over an opaque colour cannot bring back what lies beneath.
// The test is cautious: several quads that cover the picture together, or an opaque image, give
// false.
bool FGLSlateRenderer::CoversPicture(const FQuadList& List, FIntPoint Size)
{
	const FIntRect Whole(0, 0, Size.X, Size.Y);
	for (const FBatch& Batch : List.Batches)
	{
		if (!(Batch.Scissor == Whole))
		{
			continue;
		}
		for (int32 Quad = Batch.FirstQuad; Quad < Batch.FirstQuad + Batch.NumQuads; ++Quad)
		{
			const FVertex* V = &List.Vertices[Quad * 4];
			bool bSolid = true;
			for (int32 i = 0; i < 4; ++i)
			{
				// Gradient bands are solid quads too, so all four corners must be opaque; one
				// fading end rules the quad out.
				bSolid &= V[i].Mode == float(ModeSolid) && V[i].A >= 1.f;
			}
			// Corners top-left, top-right, bottom-left, bottom-right of an upright rectangle.
			const bool bUpright = V[0].Y == V[1].Y && V[2].Y == V[3].Y && V[0].X == V[2].X && V[1].X == V[3].X;
			if (bSolid && bUpright && V[0].X <= 0.f && V[0].Y <= 0.f && V[3].X >= float(Size.X) && V[3].Y >= float(Size.Y))
			{
				return true;
			}
		}
	}
	return false;
}

// Builds the overlay's quads for PaintPreparedOverlay and digests what decides their look: size,
// vertex bytes, clipping and texture keys. A refused size gives a digest of the size alone.
IUIOverlayPainter::FPrepared FGLSlateRenderer::PrepareOverlay(FIntPoint Size, const FSlateWindowElementList& Elements)
{
	FFrameDigest Digest;
	Digest.Add(Size);
	// Emptied before the size check, so a refused size does not leave an older overlay behind to
	// be painted.
	PreparedQuads.Reset();
	FPrepared Result;
	if (Size.X <= 0 || Size.Y <= 0 || Size.X > MaxSide || Size.Y > MaxSide)
	{
		Result.Digest = Digest.Get();
		return Result;
	}
	Device.MakeCurrent();
	BuildQuads(Size, Elements, PreparedQuads);
	Digest.Mix(PreparedQuads.Vertices.GetData(), size_t(PreparedQuads.Vertices.Num()) * sizeof(FVertex));
	for (const FBatch& Batch : PreparedQuads.Batches)
	{
		// The shaped flag needs no entry, since it follows from the modes in the vertices already
		// digested.
		Digest.Add(Batch.TextureKey, Batch.Scissor, Batch.FirstQuad, Batch.NumQuads);
	}
	Result.Digest = Digest.Get();
	Result.bCoversPicture = CoversPicture(PreparedQuads, Size);
	return Result;
}

// Draws the stored list without rebuilding it, so it can be repeated. The batches hold GL names
// found during PrepareOverlay, so those textures must still exist, and the context must be
// current.
void FGLSlateRenderer::PaintPreparedOverlay(GLuint TargetFramebuffer, FIntPoint Size, bool bTopRowLast)
{
	if (Size.X <= 0 || Size.Y <= 0 || Size.X > MaxSide || Size.Y > MaxSide)
	{
		UE_LOG(LogGLSlate, Warning, TEXT("UI picture of %dx%d refused"), Size.X, Size.Y);
		return;
	}
	glBindFramebuffer(GL_FRAMEBUFFER, TargetFramebuffer);
	Draw(PreparedQuads, Size, bTopRowLast);
	glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Draws into the renderer's own target and reads it back in straight alpha, top row first.
// OutPixels is emptied at the start and stays empty on failure.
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
	// The target holds premultiplied colour, so the clear colour is converted too: (1, 0.5, 0,
	// 0.5) is stored as (0.5, 0.25, 0, 0.5).
	const float Clear[4] = {ClearColor.R * ClearColor.A, ClearColor.G * ClearColor.A, ClearColor.B * ClearColor.A, ClearColor.A};
	glClearNamedFramebufferfv(Framebuffer, GL_COLOR, 0, Clear);
	// The picture is read top row first: the list's first row goes to the first row in memory.
	if (!DrawElementsOver(Framebuffer, Size, Elements, false))
	{
		return false;
	}
	OutPixels.SetNumUninitialized(Size.X * Size.Y);
	// At the largest size the buffer is 8192 * 8192 * 16 = 1,073,741,824 bytes, which still fits a
	// GLsizei; raising MaxSide would need this checked again.
	glGetTextureImage(ColorTexture, 0, GL_RGBA, GL_FLOAT, GLsizei(int64(Size.X) * Size.Y * int64(sizeof(FLinearColor))), OutPixels.GetData());
	// Back to straight alpha.
	for (FLinearColor& P : OutPixels)
	{
		// A stored (0.25, 0, 0, 0.5) becomes (0.5, 0, 0, 0.5). With zero alpha there is nothing to
		// divide by, so the pixel is set to transparent black.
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
