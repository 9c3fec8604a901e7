// The view's parameters, bound as "View" (FViewUniformShaderParameters). Matrices act on column
// vectors here: View.TranslatedWorldToClip * vec4(TranslatedWorldPosition, 1.0).
struct FViewUniforms
{
	mat4 TranslatedWorldToClip;
	mat4 TranslatedWorldToView;
	mat4 ViewToTranslatedWorld;
	mat4 ViewToClip;
	mat4 ClipToView;
	mat4 ClipToTranslatedWorld;
	vec3 PreViewTranslation;
	vec3 WorldCameraOrigin;
	vec3 ViewForward;
	vec4 ViewRectMinAndSize;
	vec4 ViewSizeAndInvSize;
	vec4 BufferSizeAndInvSize;
};
uniform FViewUniforms View;
