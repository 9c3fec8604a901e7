/*
 * Renders a mesh or a batch of instanced quads into an off-screen RGBA8 framebuffer with plain
 * OpenGL and copies the result into a CPU pixel array. Open must succeed first: it creates the
 * context, the framebuffer and the array. The load methods then build programs and GPU buffers,
 * and the draw methods use them. Drawing a shadow map stores its matrix and raises a counter, and
 * that counter makes later mesh draws pick the shadowed program. All draws share one context's
 * state, so each sets the framebuffer, viewport and depth test it needs.
 */
#include "MinimalGLProgram.h"

#define GL_GLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/glcorearb.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace
{
	// Returns the linked program, or 0 on failure. A stage that does not compile is logged and
	// still attached; the link then fails, so callers need to test only for 0.
	GLuint Compile(const char* Vertex, const char* Fragment)
	{
		auto Stage = [](GLenum Kind, const char* Source) {
			const GLuint Shader = glCreateShader(Kind);
			glShaderSource(Shader, 1, &Source, nullptr);
			glCompileShader(Shader);
			GLint Ok = 0;
			glGetShaderiv(Shader, GL_COMPILE_STATUS, &Ok);
			if (!Ok)
			{
				char Log[2048] = {};
				glGetShaderInfoLog(Shader, sizeof(Log) - 1, nullptr, Log);
				std::fprintf(stderr, "minimal GL program: %s\n", Log);
			}
			return Shader;
		};
		const GLuint VS = Stage(GL_VERTEX_SHADER, Vertex);
		const GLuint FS = Stage(GL_FRAGMENT_SHADER, Fragment);
		const GLuint Program = glCreateProgram();
		glAttachShader(Program, VS);
		glAttachShader(Program, FS);
		glLinkProgram(Program);
		// Deleting an attached shader only marks it; it is freed together with the program.
		glDeleteShader(VS);
		glDeleteShader(FS);
		GLint Ok = 0;
		glGetProgramiv(Program, GL_LINK_STATUS, &Ok);
		if (!Ok)
		{
			glDeleteProgram(Program);
			return 0;
		}
		return Program;
	}

	// Lambert under a sun and a sky colour, with a texture: what a minimal lit scene shades. With
	// SUN_SHADOW, the sun's light is looked up in its depth map (compared, bilinear) first.
	const char* const MeshVertex = R"GLSL(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
uniform mat4 uViewProjection;
out vec3 vNormal;
out vec2 vUV;
#if SUN_SHADOW
uniform mat4 uShadowViewProjection;
out vec3 vShadowPosition;
#endif
void main()
{
	vNormal = aNormal;
	vUV = aUV;
#if SUN_SHADOW
	vShadowPosition = (uShadowViewProjection * vec4(aPosition, 1.0)).xyz;
#endif
	gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)GLSL";

	// The sun direction is the way the light travels, hence the minus before the dot product.
	// Shadow xy goes from -1..1 to 0..1, while z is used as it is because Open sets clip depth to
	// 0..1. The compare depth is pulled towards the sun by more at grazing angles: 0.0015 when Sun
	// is 1, 0.003 when it is 0.5, 0.0045 when it is 0. Points outside the map stay lit. The
	// explicit level 0 avoids implicit derivatives inside the branch. Alpha 1 marks covered pixels
	// against the clear alpha of 0.
	const char* const MeshFragment = R"GLSL(
in vec3 vNormal;
in vec2 vUV;
uniform sampler2D uTexture;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform vec3 uSkyColor;
#if SUN_SHADOW
uniform sampler2DShadow uShadowMap;
in vec3 vShadowPosition;
#endif
layout(location = 0) out vec4 oColor;
void main()
{
	vec3 Base = texture(uTexture, vUV).rgb;
	vec3 N = normalize(vNormal);
	float Sun = max(dot(N, -uSunDirection), 0.0);
#if SUN_SHADOW
	vec3 P = vec3(vShadowPosition.xy * 0.5 + 0.5, vShadowPosition.z);
	if (P.x > 0.0 && P.x < 1.0 && P.y > 0.0 && P.y < 1.0 && P.z < 1.0)
	{
		Sun *= textureLod(uShadowMap, vec3(P.xy, P.z - 0.0015 - 0.003 * (1.0 - Sun)), 0.0);
	}
#endif
	vec3 Light = uSunColor * Sun / 3.14159265 + uSkyColor;
	oColor = vec4(clamp(Base * Light, 0.0, 1.0), 1.0);
}
)GLSL";

	// The depth of the mesh as the sun sees it.
	const char* const DepthVertex = R"GLSL(
layout(location = 0) in vec3 aPosition;
uniform mat4 uShadowViewProjection;
void main()
{
	gl_Position = uShadowViewProjection * vec4(aPosition, 1.0);
}
)GLSL";

	// There is no colour output; the depth written is the rasterised one.
	const char* const DepthFragment = R"GLSL(
void main() {}
)GLSL";

	// The version directive has to come before everything but comments and white space, so it is
	// put ahead of the defines, and the shader texts carry none themselves.
	GLuint CompileWith(const char* Defines, const char* Vertex, const char* Fragment)
	{
		const std::string Head = std::string("#version 450 core\n") + Defines;
		return Compile((Head + Vertex).c_str(), (Head + Fragment).c_str());
	}

	// One source for both stages, each behind its define; the stage's entry point is main.
	GLuint CompileStages(const char* Source)
	{
		// Renaming by macro gives each stage its main: MainVS becomes main here and MainPS in the
		// fragment text below, while the other stage's block is left out by its define being 0.
		const std::string Vertex = std::string("#version 450 core\n#define VERTEX_SHADER 1\n#define PIXEL_SHADER 0\n#define MainVS main\n") + Source;
		const std::string Fragment = std::string("#version 450 core\n#define VERTEX_SHADER 0\n#define PIXEL_SHADER 1\n#define MainPS main\n") + Source;
		return Compile(Vertex.c_str(), Fragment.c_str());
	}
}

FMinimalGLProgram::~FMinimalGLProgram()
{
	// Context is set only once Open has created one. After a load that stopped early some names
	// are still 0, which the GL delete calls ignore, so no further checks are needed.
	if (Context != nullptr)
	{
		MakeCurrent();
		glDeleteFramebuffers(1, &Framebuffer);
		glDeleteTextures(1, &ColorTexture);
		glDeleteTextures(1, &DepthTexture);
		glDeleteTextures(1, &MeshTexture);
		glDeleteBuffers(4, MeshBuffers);
		glDeleteVertexArrays(1, &MeshVertexArray);
		glDeleteProgram(MeshProgram);
		glDeleteProgram(ShadowedMeshProgram);
		glDeleteProgram(DepthProgram);
		glDeleteFramebuffers(1, &ShadowFramebuffer);
		glDeleteTextures(1, &ShadowTexture);
		glDeleteBuffers(1, &QuadBuffer);
		glDeleteVertexArrays(1, &QuadVertexArray);
		glDeleteProgram(QuadProgram);
		// A context that is still current is not destroyed until it is released, so it is released
		// first.
		eglMakeCurrent(static_cast<EGLDisplay>(Display), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
		eglDestroyContext(static_cast<EGLDisplay>(Display), static_cast<EGLContext>(Context));
	}
}

bool FMinimalGLProgram::Open(int InWidth, int InHeight)
{
	auto GetPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
	if (GetPlatformDisplay == nullptr)
	{
		return false;
	}
	EGLDisplay D = GetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
	EGLint Major = 0;
	EGLint Minor = 0;
	// The API binding selects desktop OpenGL rather than OpenGL ES for the context created next,
	// so it has to come before eglCreateContext.
	if (D == EGL_NO_DISPLAY || !eglInitialize(D, &Major, &Minor) || !eglBindAPI(EGL_OPENGL_API))
	{
		return false;
	}
	// The glCreate and glNamed calls used throughout are core from OpenGL 4.5 on.
	const EGLint Attribs[] = {EGL_CONTEXT_MAJOR_VERSION, 4, EGL_CONTEXT_MINOR_VERSION, 5, EGL_CONTEXT_OPENGL_PROFILE_MASK,
		EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
	EGLContext C = eglCreateContext(D, nullptr, EGL_NO_CONTEXT, Attribs);
	if (C == EGL_NO_CONTEXT)
	{
		return false;
	}
	// Stored before the remaining setup because MakeCurrent reads both members, and so that the
	// destructor cleans up even if the framebuffer check below returns false.
	Display = D;
	Context = C;
	MakeCurrent();
	Width = InWidth;
	Height = InHeight;
	glCreateFramebuffers(1, &Framebuffer);
	glCreateTextures(GL_TEXTURE_2D, 1, &ColorTexture);
	glTextureStorage2D(ColorTexture, 1, GL_RGBA8, Width, Height);
	glCreateTextures(GL_TEXTURE_2D, 1, &DepthTexture);
	glTextureStorage2D(DepthTexture, 1, GL_DEPTH_COMPONENT32F, Width, Height);
	glNamedFramebufferTexture(Framebuffer, GL_COLOR_ATTACHMENT0, ColorTexture, 0);
	glNamedFramebufferTexture(Framebuffer, GL_DEPTH_ATTACHMENT, DepthTexture, 0);
	// The engine's projections put the near plane at depth 1.
	glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
	glPixelStorei(GL_PACK_ALIGNMENT, 1);
	// Four bytes per pixel, the size ReadBack fills: 1280 x 720 needs 3,686,400 bytes. The cast
	// makes the product size_t rather than int.
	Pixels.resize(size_t(Width) * Height * 4);
	return glCheckNamedFramebufferStatus(Framebuffer, GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// EGL's current context belongs to the calling thread, and other GL code may have switched it
// between two calls. Each public method that issues GL calls therefore starts here. No surface is
// bound, so drawing goes to framebuffer objects only.
void FMinimalGLProgram::MakeCurrent()
{
	eglMakeCurrent(static_cast<EGLDisplay>(Display), EGL_NO_SURFACE, EGL_NO_SURFACE, static_cast<EGLContext>(Context));
}

bool FMinimalGLProgram::LoadMesh(const FMinimalGLMesh& Mesh, const std::vector<uint32_t>& TextureBGRA, int TextureSize)
{
	MakeCurrent();
	MeshProgram = CompileWith("#define SUN_SHADOW 0\n", MeshVertex, MeshFragment);
	if (MeshProgram == 0)
	{
		return false;
	}
	glCreateVertexArrays(1, &MeshVertexArray);
	glCreateBuffers(4, MeshBuffers);
	// Each stream has its own tightly packed buffer, and its index serves as attribute location
	// and binding point alike: 0 position, 1 normal, 2 UV, matching the shader's layout. The
	// strides come to 12, 12 and 8 bytes.
	const std::vector<float>* Streams[3] = {&Mesh.Positions, &Mesh.Normals, &Mesh.UVs};
	const int Components[3] = {3, 3, 2};
	for (GLuint i = 0; i < 3; ++i)
	{
		glNamedBufferStorage(MeshBuffers[i], GLsizeiptr(Streams[i]->size() * sizeof(float)), Streams[i]->data(), 0);
		glVertexArrayVertexBuffer(MeshVertexArray, i, MeshBuffers[i], 0, GLsizei(Components[i] * sizeof(float)));
		glVertexArrayAttribFormat(MeshVertexArray, i, Components[i], GL_FLOAT, GL_FALSE, 0);
		glVertexArrayAttribBinding(MeshVertexArray, i, i);
		glEnableVertexArrayAttrib(MeshVertexArray, i);
	}
	glNamedBufferStorage(MeshBuffers[3], GLsizeiptr(Mesh.Indices.size() * sizeof(uint32_t)), Mesh.Indices.data(), 0);
	glVertexArrayElementBuffer(MeshVertexArray, MeshBuffers[3]);
	MeshIndexCount = int(Mesh.Indices.size());
	int Levels = 1;
	// Counts the mip levels down to 1 x 1. For a size of 64 the loop stops at 7, since 1 << 6 is
	// 64 and 1 << 7 is 128.
	while ((1 << Levels) <= TextureSize)
	{
		++Levels;
	}
	glCreateTextures(GL_TEXTURE_2D, 1, &MeshTexture);
	glTextureStorage2D(MeshTexture, Levels, GL_SRGB8_ALPHA8, TextureSize, TextureSize);
	// On a little-endian machine a packed ARGB value lies in memory as B, G, R, A, which is the
	// order GL_BGRA reads. The sRGB format makes sampling return linear colour.
	glTextureSubImage2D(MeshTexture, 0, 0, 0, TextureSize, TextureSize, GL_BGRA, GL_UNSIGNED_BYTE, TextureBGRA.data());
	glGenerateTextureMipmap(MeshTexture);
	glTextureParameteri(MeshTexture, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
	return true;
}

bool FMinimalGLProgram::LoadShadowMap(int Size)
{
	MakeCurrent();
	ShadowedMeshProgram = CompileWith("#define SUN_SHADOW 1\n", MeshVertex, MeshFragment);
	DepthProgram = CompileWith("", DepthVertex, DepthFragment);
	if (ShadowedMeshProgram == 0 || DepthProgram == 0)
	{
		return false;
	}
	ShadowMapSize = Size;
	glCreateFramebuffers(1, &ShadowFramebuffer);
	glCreateTextures(GL_TEXTURE_2D, 1, &ShadowTexture);
	glTextureStorage2D(ShadowTexture, 1, GL_DEPTH_COMPONENT32F, Size, Size);
	glTextureParameteri(ShadowTexture, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
	glTextureParameteri(ShadowTexture, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
	glTextureParameteri(ShadowTexture, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
	glTextureParameteri(ShadowTexture, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
	// Makes the texture usable as a sampler2DShadow: a lookup yields 1 where the reference depth
	// is at most the stored one, and the linear filters blend neighbouring comparison results.
	glTextureParameteri(ShadowTexture, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
	glTextureParameteri(ShadowTexture, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
	glNamedFramebufferTexture(ShadowFramebuffer, GL_DEPTH_ATTACHMENT, ShadowTexture, 0);
	glNamedFramebufferDrawBuffer(ShadowFramebuffer, GL_NONE);
	glNamedFramebufferReadBuffer(ShadowFramebuffer, GL_NONE);
	return glCheckNamedFramebufferStatus(ShadowFramebuffer, GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void FMinimalGLProgram::DrawShadowMap(const float LightViewProjection[16])
{
	MakeCurrent();
	// Kept so that DrawMesh projects points with the same matrix this map was drawn with, even if
	// the sun has turned since.
	std::copy(LightViewProjection, LightViewProjection + 16, ShadowViewProjection);
	glBindFramebuffer(GL_FRAMEBUFFER, ShadowFramebuffer);
	glViewport(0, 0, ShadowMapSize, ShadowMapSize);
	// Here 1 is the depth farthest from the sun, so clearing to it and testing with GL_LESS keeps
	// the surface nearest the sun. The picture in DrawMesh uses the opposite direction.
	const GLfloat Near = 1.f;
	glClearNamedFramebufferfv(ShadowFramebuffer, GL_DEPTH, 0, &Near);
	glEnable(GL_DEPTH_TEST);
	glDepthFunc(GL_LESS);
	glEnable(GL_POLYGON_OFFSET_FILL);
	// Pushes the stored depth away from the sun, more on steep slopes, so that a surface does not
	// shadow itself. It is switched off after the draw, or DrawMesh would be offset too.
	glPolygonOffset(1.5f, 2.f);
	glUseProgram(DepthProgram);
	// No transpose is asked for: row-vector matrices stored by rows have the same memory layout as
	// the column-vector matrices stored by columns that GLSL expects.
	glUniformMatrix4fv(glGetUniformLocation(DepthProgram, "uShadowViewProjection"), 1, GL_FALSE, ShadowViewProjection);
	glBindVertexArray(MeshVertexArray);
	glDrawElements(GL_TRIANGLES, MeshIndexCount, GL_UNSIGNED_INT, nullptr);
	glDisable(GL_POLYGON_OFFSET_FILL);
	++ShadowMapsDrawn;
}

void FMinimalGLProgram::DrawMesh(const float ViewProjection[16], const float SunDirection[3], const float SunColor[3], const float SkyColor[3])
{
	MakeCurrent();
	glBindFramebuffer(GL_FRAMEBUFFER, Framebuffer);
	glViewport(0, 0, Width, Height);
	const GLfloat Clear[4] = {0.f, 0.f, 0.f, 0.f};
	glClearNamedFramebufferfv(Framebuffer, GL_COLOR, 0, Clear);
	// Near is depth 1 in the picture, so the far value is 0 and the nearer fragment is the one
	// with the greater depth.
	const GLfloat Far = 0.f;
	glClearNamedFramebufferfv(Framebuffer, GL_DEPTH, 0, &Far);
	glEnable(GL_DEPTH_TEST);
	glDepthFunc(GL_GREATER);
	// One drawn map is enough; later frames reuse it until DrawShadowMap replaces it.
	const bool bShadowed = ShadowMapsDrawn > 0;
	const GLuint Program = bShadowed ? ShadowedMeshProgram : MeshProgram;
	glUseProgram(Program);
	glUniformMatrix4fv(glGetUniformLocation(Program, "uViewProjection"), 1, GL_FALSE, ViewProjection);
	glUniform3fv(glGetUniformLocation(Program, "uSunDirection"), 1, SunDirection);
	glUniform3fv(glGetUniformLocation(Program, "uSunColor"), 1, SunColor);
	glUniform3fv(glGetUniformLocation(Program, "uSkyColor"), 1, SkyColor);
	glUniform1i(glGetUniformLocation(Program, "uTexture"), 0);
	glBindTextureUnit(0, MeshTexture);
	if (bShadowed)
	{
		glUniformMatrix4fv(glGetUniformLocation(Program, "uShadowViewProjection"), 1, GL_FALSE, ShadowViewProjection);
		glUniform1i(glGetUniformLocation(Program, "uShadowMap"), 1);
		glBindTextureUnit(1, ShadowTexture);
	}
	glBindVertexArray(MeshVertexArray);
	glDrawElements(GL_TRIANGLES, MeshIndexCount, GL_UNSIGNED_INT, nullptr);
	ReadBack();
}

bool FMinimalGLProgram::LoadQuads(const std::vector<float>& Instances, const char* StagesSource)
{
	MakeCurrent();
	QuadProgram = CompileStages(StagesSource);
	if (QuadProgram == 0)
	{
		return false;
	}
	// This vertex array stays without attributes, because the vertex stage fetches its data
	// itself; a core profile still needs one bound to draw.
	glCreateVertexArrays(1, &QuadVertexArray);
	glCreateBuffers(1, &QuadBuffer);
	glNamedBufferStorage(QuadBuffer, GLsizeiptr(Instances.size() * sizeof(float)), Instances.data(), 0);
	return true;
}

void FMinimalGLProgram::DrawQuads(int Count)
{
	MakeCurrent();
	glBindFramebuffer(GL_FRAMEBUFFER, Framebuffer);
	glViewport(0, 0, Width, Height);
	const GLfloat Clear[4] = {0.f, 0.f, 0.f, 0.f};
	glClearNamedFramebufferfv(Framebuffer, GL_COLOR, 0, Clear);
	// Without the depth test, later quads cover earlier ones. DrawMesh turns the test on again for
	// itself.
	glDisable(GL_DEPTH_TEST);
	glUseProgram(QuadProgram);
	GLuint BufferTexture = 0;
	glCreateTextures(GL_TEXTURE_BUFFER, 1, &BufferTexture);
	// One RGBA32F texel holds the four floats of a quad, so instance i reads floats 4i to 4i + 3,
	// and Count must not exceed a quarter of the floats loaded.
	glTextureBuffer(BufferTexture, GL_RGBA32F, QuadBuffer);
	glBindTextureUnit(0, BufferTexture);
	glUniform1i(glGetUniformLocation(QuadProgram, "Instances"), 0);
	glBindVertexArray(QuadVertexArray);
	glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, Count);
	// Nothing is read back here, so this wait makes the call last until the quads are drawn; in
	// DrawMesh the read-back has that effect.
	glFinish();
	glDeleteTextures(1, &BufferTexture);
}

void FMinimalGLProgram::ReadBackPicture()
{
	MakeCurrent();
	ReadBack();
}

void FMinimalGLProgram::ReadBack()
{
	glBindFramebuffer(GL_READ_FRAMEBUFFER, Framebuffer);
	// Reading into client memory waits for the pending draws. The first row in Pixels is the
	// bottom one, so a comparison with a top-first picture has to flip Y.
	glReadPixels(0, 0, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, Pixels.data());
}
