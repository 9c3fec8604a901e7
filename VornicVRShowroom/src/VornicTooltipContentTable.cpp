#include "VornicAdvancedTooltip.h"

// The advanced tooltips of the authoring application's commands, dialogs and panels. A key lists
// the object names under which the same content shows. Help-book links depend on the edition:
// the template designer has its own book, every other edition reads the authoring manual.

#include <QObject>

#include <iterator>

#include "VornicBranding.h"

namespace VornicCustomizedUI
{

namespace
{

enum EDocumentation
{
	eDocNone,
	// The same page in every edition.
	eDocFixed,
	// The authoring manual's page, or the designer book's page in the designer edition.
	eDocByEdition,
	// A page of the designer book only.
	eDocDesignerOnly,
};

struct STooltipRow
{
	const char* names[5];
	const char* title;
	const char* description;
	const char* imagePath;
	EDocumentation documentation;
	const char* documentationLink;
	const char* designerDocumentationLink;
	const char* tutorialLink;
	const char* youtubeLink;
	const char* academyLink;
	const char* blogLink;
	const char* scriptingApiLink;
	const char* webpageLink;
};

const char* const kDesignatedEdition = "Designer";

const STooltipRow kRows[] = {
	{{"Vornic VR Viewer"}, "Vornic VR Viewer", "Shows how far the download of the package or the viewer has come.", "", eDocFixed, "https://www.vornic.example/help/books/showroom/page/downloads#bkmrk-progress", "", "", "", "", "", "", "https://www.vornic.example/showroom"},
	{{"Loading"}, "Loading", "The showroom copies its packages into your content folder.", "", eDocFixed, "https://www.vornic.example/help/books/showroom/page/content-folder#bkmrk-first-start", "", "", "", "", "", "", ""},
	{{"ShowLibraries", "showLibrariesButton", "librariesPanel", "Libraries", "LibrariesHelpButton"}, "Libraries", "Opens the libraries of materials, models and lights; drag an item onto the scene to use it.", "", eDocFixed, "https://www.vornic.example/help/books/libraries", "", "", "https://vid.vornic.example/Vq3TzK8pL00?t=15", "", "", "", ""},
	{{"ImportFile", "importFileButton"}, "Import", "Brings 3D files from other applications into the scene, keeping their hierarchy and materials.", "", eDocByEdition, "https://www.vornic.example/help/books/tessary-manual/page/import#bkmrk-import", "https://www.vornic.example/help/books/designer-manual/page/import#bkmrk-import", "", "https://videos.vornic.example/watch?v=Hx7Rb2NcW01", "https://academy.vornic.example/courses/import", "", "", ""},
	{{"ExportPackage", "exportPackageButton"}, "Export VR Package", "Writes the scene with its resources into one package that the VR viewer opens.", "", eDocByEdition, "https://www.vornic.example/help/books/tessary-manual/page/export-vr-package#bkmrk-export-vr-package", "https://www.vornic.example/help/books/designer-manual/page/export-vr-package#bkmrk-export-vr-package", "https://www.vornic.example/help/books/getting-started/page/export#bkmrk-video", "https://videos.vornic.example/watch?v=Lp0Yt6MdS02", "https://academy.vornic.example/courses/export-vr-package", "", "", ""},
	{{"SaveScene"}, "Save", "Saves the scene file; the previous version is kept until the new one is written.", "", eDocByEdition, "https://www.vornic.example/help/books/tessary-manual/page/save#bkmrk-save", "https://www.vornic.example/help/books/designer-manual/page/save#bkmrk-save", "", "https://vid.vornic.example/Qe5Gn1JkA03", "", "", "", ""},
	{{"SaveSceneAs"}, "Save As", "Saves the scene under a new name or in another folder.", "", eDocByEdition, "https://www.vornic.example/help/books/tessary-manual/page/save-as#bkmrk-save-as", "https://www.vornic.example/help/books/designer-manual/page/save-as#bkmrk-save-as", "", "https://videos.vornic.example/watch?v=Wt8Fc4XbR04", "", "", "", ""},
	{{"OpenScene"}, "Open", "Opens a scene file and its linked resources.", "", eDocByEdition, "https://www.vornic.example/help/books/tessary-manual/page/open#bkmrk-open", "https://www.vornic.example/help/books/designer-manual/page/open#bkmrk-open", "", "https://videos.vornic.example/watch?v=Zm2Kd7PqL05&t=35s", "", "", "", ""},
	{{"Undo"}, "Undo", "Takes back the last change of the scene.", "", eDocByEdition, "https://www.vornic.example/help/books/tessary-manual/page/undo#bkmrk-undo", "https://www.vornic.example/help/books/designer-manual/page/undo#bkmrk-undo", "", "https://vid.vornic.example/Bn6Vs3HtU06?t=21", "", "", "", ""},
	{{"Redo"}, "Redo", "Repeats the change that was taken back last.", "", eDocByEdition, "https://www.vornic.example/help/books/tessary-manual/page/redo#bkmrk-redo", "https://www.vornic.example/help/books/designer-manual/page/redo#bkmrk-redo", "", "https://videos.vornic.example/watch?v=Cr9Jw5YfM07", "", "", "", ""},
	{{"SelectObjects", "selectToolButton"}, "Select", "Picks objects in the viewport; hold Shift to add to the selection.", "", eDocByEdition, "https://www.vornic.example/help/books/tessary-manual/page/select#bkmrk-select", "https://www.vornic.example/help/books/designer-manual/page/select#bkmrk-select", "", "https://videos.vornic.example/watch?v=Vq3TzK8pL08", "", "", "", ""},
	{{"MoveObjects", "moveToolButton"}, "Move", "Moves the selected objects along the axis or plane under the pointer.", ":/CVornicTessary/Resources/tooltips/previews/gifs/move.gif", eDocByEdition, "https://www.vornic.example/help/books/tessary-manual/page/move#bkmrk-move", "https://www.vornic.example/help/books/designer-manual/page/move#bkmrk-move", "", "https://vid.vornic.example/Hx7Rb2NcW09", "", "", "", ""},
	{{"RotateObjects", "rotateToolButton"}, "Rotate", "Turns the selected objects around their pivot.", "", eDocByEdition, "https://www.vornic.example/help/books/tessary-manual/page/rotate#bkmrk-rotate", "https://www.vornic.example/help/books/designer-manual/page/rotate#bkmrk-rotate", "", "https://videos.vornic.example/watch?v=Lp0Yt6MdS10&t=40s", "", "", "", ""},
	{{"ScaleObjects", "scaleToolButton"}, "Scale", "Resizes the selected objects, evenly or along one axis.", "", eDocByEdition, "https://www.vornic.example/help/books/tessary-manual/page/scale#bkmrk-scale", "https://www.vornic.example/help/books/designer-manual/page/scale#bkmrk-scale", "", "https://videos.vornic.example/watch?v=Qe5Gn1JkA11", "", "", "", ""},
	{{"AlignObjects"}, "Align", "Lines up the selected objects on their bounding boxes, centres or pivots.", "", eDocByEdition, "https://www.vornic.example/help/books/tessary-manual/page/align#bkmrk-align", "https://www.vornic.example/help/books/designer-manual/page/align#bkmrk-align", "", "https://vid.vornic.example/Wt8Fc4XbR12?t=27", "", "", "", ""},
	{{"GroupObjects"}, "Group", "Puts the selected objects under one new group node.", "", eDocByEdition, "https://www.vornic.example/help/books/tessary-manual/page/group#bkmrk-group", "https://www.vornic.example/help/books/designer-manual/page/group#bkmrk-group", "", "https://videos.vornic.example/watch?v=Zm2Kd7PqL13", "", "", "", ""},
	{{"UngroupObjects"}, "Ungroup", "Dissolves the selected groups and keeps their children in place.", "", eDocByEdition, "https://www.vornic.example/help/books/tessary-manual/page/ungroup#bkmrk-ungroup", "https://www.vornic.example/help/books/designer-manual/page/ungroup#bkmrk-ungroup", "", "https://videos.vornic.example/watch?v=Bn6Vs3HtU14", "", "", "", ""},
	{{"DuplicateObjects"}, "Duplicate", "Copies the selected objects with their materials, offset by the duplicate distance.", "", eDocByEdition, "https://www.vornic.example/help/books/tessary-manual/page/duplicate#bkmrk-duplicate", "https://www.vornic.example/help/books/designer-manual/page/duplicate#bkmrk-duplicate", "", "https://vid.vornic.example/Cr9Jw5YfM15", "", "", "", ""},
	{{"DeleteObjects"}, "Delete", "Removes the selected objects from the scene.", "", eDocByEdition, "https://www.vornic.example/help/books/tessary-manual/page/delete#bkmrk-delete", "https://www.vornic.example/help/books/designer-manual/page/delete#bkmrk-delete", "", "https://videos.vornic.example/watch?v=Vq3TzK8pL16", "", "", "", ""},
	{{"HideObjects"}, "Hide", "Hides the selected objects in the viewport and in the package.", "", eDocByEdition, "https://www.vornic.example/help/books/tessary-manual/page/hide#bkmrk-hide", "https://www.vornic.example/help/books/designer-manual/page/hide#bkmrk-hide", "", "https://videos.vornic.example/watch?v=Hx7Rb2NcW17", "", "", "", ""},
	{{"IsolateObjects"}, "Isolate", "Shows only the selected objects until you leave isolation.", "", eDocByEdition, "https://www.vornic.example/help/books/tessary-manual/page/isolate#bkmrk-isolate", "https://www.vornic.example/help/books/designer-manual/page/isolate#bkmrk-isolate", "", "https://vid.vornic.example/Lp0Yt6MdS18?t=33", "", "", "", ""},
	{{"FocusSelection"}, "Focus", "Frames the selected objects in the viewport.", "", eDocByEdition, "https://www.vornic.example/help/books/tessary-manual/page/focus#bkmrk-focus", "https://www.vornic.example/help/books/designer-manual/page/focus#bkmrk-focus", "", "https://videos.vornic.example/watch?v=Qe5Gn1JkA19", "", "", "", ""},
	{{"MaterialEditor", "Material Editor"}, "Material Editor", "Edits the colour, texture, reflection and transparency of the chosen material.", ":/CVornicTessary/Resources/tooltips/previews/stills/material_editor.jpg", eDocByEdition, "https://www.vornic.example/help/books/tessary-manual/page/material-editor#bkmrk-material-editor", "https://www.vornic.example/help/books/designer-manual/page/material-editor#bkmrk-material-editor", "", "https://videos.vornic.example/watch?v=Wt8Fc4XbR20&t=50s", "https://academy.vornic.example/courses/material-editor", "", "", ""},
	{{"ApplyMaterial"}, "Apply Material", "Gives the chosen material to the selected objects or faces.", "", eDocByEdition, "https://www.vornic.example/help/books/tessary-manual/page/apply-material#bkmrk-apply-material", "https://www.vornic.example/help/books/designer-manual/page/apply-material#bkmrk-apply-material", "", "https://vid.vornic.example/Zm2Kd7PqL21", "", "", "", ""},
	{{"PickMaterial"}, "Pick Material", "Takes the material of the object under the pointer as the current material.", "", eDocByEdition, "https://www.vornic.example/help/books/tessary-manual/page/pick-material#bkmrk-pick-material", "https://www.vornic.example/help/books/designer-manual/page/pick-material#bkmrk-pick-material", "", "https://videos.vornic.example/watch?v=Bn6Vs3HtU22", "", "", "", ""},
	{{"UVMapping", "uvMappingButton"}, "UV Mapping", "Sets how textures wrap around the selected objects: planar, box, cylindrical or spherical.", ":/CVornicTessary/Resources/tooltips/previews/stills/uv_mapping.png", eDocByEdition, "https://www.vornic.example/help/books/tessary-manual/page/uv-mapping#bkmrk-uv-mapping", "https://www.vornic.example/help/books/designer-manual/page/uv-mapping#bkmrk-uv-mapping", "", "https://videos.vornic.example/watch?v=Cr9Jw5YfM23", "", "", "", ""},
	{{"TextureBaking"}, "Texture Baking", "Bakes lighting and shadows into textures so that the viewer shows them without computing them.", ":/CVornicTessary/Resources/tooltips/previews/stills/texture_baking.jpg", eDocByEdition, "https://www.vornic.example/help/books/tessary-manual/page/texture-baking#bkmrk-texture-baking", "https://www.vornic.example/help/books/designer-manual/page/texture-baking#bkmrk-texture-baking", "", "https://vid.vornic.example/Vq3TzK8pL24?t=39", "", "https://www.vornic.example/blog/texture-baking-in-practice", "", ""},
	{{"LightBaking", "lightBakingButton"}, "Light Baking", "Computes global illumination for static objects and stores it in light maps.", ":/CVornicTessary/Resources/tooltips/previews/stills/light_baking.png", eDocByEdition, "https://www.vornic.example/help/books/tessary-manual/page/light-baking#bkmrk-light-baking", "https://www.vornic.example/help/books/designer-manual/page/light-baking#bkmrk-light-baking", "", "https://videos.vornic.example/watch?v=Hx7Rb2NcW25&t=55s", "https://academy.vornic.example/courses/light-baking", "https://www.vornic.example/blog/light-baking-in-practice", "", ""},
	{{"AddPointLight"}, "Point Light", "Adds a light that shines in every direction from one point.", "", eDocByEdition, "https://www.vornic.example/help/books/tessary-manual/page/point-light#bkmrk-point-light", "https://www.vornic.example/help/books/designer-manual/page/point-light#bkmrk-point-light", "", "https://videos.vornic.example/watch?v=Lp0Yt6MdS26", "", "", "", ""},
	{{"AddSpotLight"}, "Spot Light", "Adds a light that shines in a cone from one point.", "", eDocByEdition, "https://www.vornic.example/help/books/tessary-manual/page/spot-light#bkmrk-spot-light", "https://www.vornic.example/help/books/designer-manual/page/spot-light#bkmrk-spot-light", "", "https://vid.vornic.example/Qe5Gn1JkA27", "", "", "", ""},
	{{"AddDirectionalLight"}, "Directional Light", "Adds a light with parallel rays, like the sun.", "", eDocByEdition, "https://www.vornic.example/help/books/tessary-manual/page/directional-light#bkmrk-directional-light", "https://www.vornic.example/help/books/designer-manual/page/directional-light#bkmrk-directional-light", "", "https://videos.vornic.example/watch?v=Wt8Fc4XbR28", "", "", "", ""},
	{{"AddAreaLight"}, "Area Light", "Adds a rectangular light for soft, even lighting.", "", eDocDesignerOnly, "", "https://help.vornic.example/books/designer-manual/page/area-light", "", "https://videos.vornic.example/watch?v=Zm2Kd7PqL29", "", "", "", ""},
	{{"SunStudy", "Sun Study"}, "Sun Study", "Places the sun from a location, a date and a time of day.", ":/CVornicTessary/Resources/tooltips/previews/stills/sun_study.jpg", eDocDesignerOnly, "", "https://help.vornic.example/books/designer-manual/page/sun-study", "", "https://vid.vornic.example/Bn6Vs3HtU30?t=45", "", "https://www.vornic.example/blog/sun-study-in-practice", "", ""},
	{{"Environment", "environmentButton"}, "Environment", "Chooses the sky, the background and the image-based lighting of the scene.", ":/CVornicTessary/Resources/tooltips/previews/stills/environment.png", eDocDesignerOnly, "", "https://help.vornic.example/link/87", "", "https://videos.vornic.example/watch?v=Cr9Jw5YfM31", "", "https://www.vornic.example/blog/environment-in-practice", "", ""},
	{{"AddCamera"}, "Camera", "Adds a camera at the current view.", "", eDocNone, "", "", "", "https://videos.vornic.example/watch?v=Vq3TzK8pL32", "", "", "", ""},
	{{"CameraPath", "cameraPathButton"}, "Camera Path", "Draws a path that a camera follows during a presentation.", ":/CVornicTessary/Resources/tooltips/previews/gifs/camera_path.gif", eDocNone, "", "", "", "https://vid.vornic.example/Hx7Rb2NcW33", "", "", "", ""},
	{{"Viewpoints", "viewpointsPanel"}, "Viewpoints", "Stores views of the scene that visitors can jump to in the viewer.", "", eDocFixed, "https://www.vornic.example/help/books/vr-viewer/page/viewpoints#bkmrk-viewpoints-overview", "", "", "https://videos.vornic.example/watch?v=Lp0Yt6MdS34", "", "", "", ""},
	{{"TeleportPoints", "teleportPointsButton"}, "Teleport Points", "Marks the places where visitors may teleport to in VR.", "", eDocFixed, "https://www.vornic.example/help/books/vr-viewer/page/teleport-points#bkmrk-teleport-overview", "", "", "https://videos.vornic.example/watch?v=Qe5Gn1JkA35&t=65s", "", "", "", ""},
	{{"Walkthrough"}, "Walkthrough", "Walks through the scene at eye height with collisions and gravity.", "", eDocFixed, "https://www.vornic.example/help/books/vr-viewer/page/walkthrough#bkmrk-walkthrough-overview", "", "", "https://vid.vornic.example/Wt8Fc4XbR36?t=51", "", "", "", ""},
	{{"FlyMode"}, "Fly", "Moves freely through the scene without gravity.", "", eDocFixed, "https://www.vornic.example/help/books/vr-viewer/page/fly#bkmrk-fly-overview", "", "", "https://videos.vornic.example/watch?v=Zm2Kd7PqL37", "", "", "", ""},
	{{"OrbitMode"}, "Orbit", "Turns the view around the point under the pointer.", "", eDocNone, "", "", "", "https://videos.vornic.example/watch?v=Bn6Vs3HtU38", "", "", "", ""},
	{{"PanMode"}, "Pan", "Slides the view sideways without turning it.", "", eDocNone, "", "", "", "https://vid.vornic.example/Cr9Jw5YfM39", "", "", "", ""},
	{{"ZoomExtents"}, "Zoom Extents", "Frames the whole scene in the viewport.", "", eDocNone, "", "", "", "https://videos.vornic.example/watch?v=Vq3TzK8pL40&t=70s", "", "", "", ""},
	{{"SectionPlane", "sectionPlaneButton"}, "Section Plane", "Cuts through the scene to show its inside; move the plane to change the cut.", ":/CVornicTessary/Resources/tooltips/previews/stills/section_plane.jpg", eDocNone, "", "", "", "https://videos.vornic.example/watch?v=Hx7Rb2NcW41", "", "", "", ""},
	{{"Measure", "measureToolButton"}, "Measure", "Measures distances, angles and areas between points on the objects.", "", eDocNone, "", "", "", "https://vid.vornic.example/Lp0Yt6MdS42?t=57", "", "", "", ""},
	{{"Annotations", "annotationsButton"}, "Annotations", "Pins notes with text and pictures to points of the scene.", ":/CVornicTessary/Resources/tooltips/previews/stills/annotations.jpg", eDocNone, "", "", "", "https://videos.vornic.example/watch?v=Qe5Gn1JkA43", "", "", "", ""},
	{{"Text3D"}, "3D Text", "Adds text as geometry, with its font, depth and bevel.", "", eDocNone, "", "", "", "https://videos.vornic.example/watch?v=Wt8Fc4XbR44", "", "", "", ""},
	{{"Decals"}, "Decals", "Projects an image onto surfaces, like a sticker.", ":/CVornicTessary/Resources/tooltips/previews/stills/decals.png", eDocNone, "", "", "", "https://vid.vornic.example/Zm2Kd7PqL45", "", "", "", ""},
	{{"Animation", "animationPanel"}, "Animation", "Creates keyframe animations of position, rotation, scale and visibility.", ":/CVornicTessary/Resources/tooltips/previews/gifs/animation.gif", eDocNone, "", "", "", "https://videos.vornic.example/watch?v=Bn6Vs3HtU46", "https://academy.vornic.example/courses/animation", "", "", ""},
	{{"Timeline"}, "Timeline", "Shows the keyframes of the animations; drag them to change their timing.", "", eDocNone, "", "", "", "https://videos.vornic.example/watch?v=Cr9Jw5YfM47", "", "", "", ""},
	{{"Interactions", "interactionsPanel"}, "Interactions", "Makes objects react to clicks, proximity and gaze: play animations, open links, switch variants.", ":/CVornicTessary/Resources/tooltips/previews/gifs/interactions.gif", eDocFixed, "https://www.vornic.example/help/books/vr-viewer/page/interactions#bkmrk-interactions-overview", "", "", "https://vid.vornic.example/Vq3TzK8pL48?t=63", "https://academy.vornic.example/courses/interactions", "https://www.vornic.example/blog/interactions-in-practice", "", ""},
	{{"Variants", "variantsButton"}, "Variants", "Groups alternative materials or objects so that visitors can switch between them.", ":/CVornicTessary/Resources/tooltips/previews/stills/variants.jpg", eDocFixed, "https://www.vornic.example/help/books/vr-viewer/page/variants#bkmrk-variants-overview", "", "", "https://videos.vornic.example/watch?v=Hx7Rb2NcW49", "", "https://www.vornic.example/blog/variants-in-practice", "", ""},
	{{"Configurator"}, "Configurator", "Builds a product configurator from variants, with a menu that the viewer shows.", "", eDocFixed, "https://www.vornic.example/help/books/vr-viewer/page/configurator#bkmrk-configurator-overview", "", "", "https://videos.vornic.example/watch?v=Lp0Yt6MdS50&t=80s", "", "https://www.vornic.example/blog/configurator-in-practice", "", "https://www.vornic.example/products/configurator"},
	{{"LuaScripts", "luaScriptsButton"}, "Lua Scripts", "Attaches Lua scripts to objects and events of the scene.", "", eDocFixed, "https://www.vornic.example/help/books/scripting-manual/page/lua-scripts#bkmrk-lua-overview", "", "", "https://vid.vornic.example/Qe5Gn1JkA51", "https://academy.vornic.example/courses/lua-scripts", "https://www.vornic.example/blog/lua-scripts-in-practice", "https://www.vornic.example/help/books/scripting-manual/page/script-components#bkmrk-attaching", "https://www.lua.org/manual/5.4/manual.html#2"},
	{{"ScriptConsole"}, "Script Console", "<html><head/><body><p>Runs Lua commands at once and shows their output. See the <a href=\"https://www.lua.org/manual/5.4/\">Lua 5.4 reference</a> for the language.</p></body></html>", "", eDocFixed, "https://www.vornic.example/help/books/scripting-manual/page/script-console#bkmrk-script-overview", "", "", "https://videos.vornic.example/watch?v=Wt8Fc4XbR52", "", "", "https://www.vornic.example/help/books/lua-scripting-manual/page/console#bkmrk-commands", "https://www.lua.org/manual/5.4/manual.html#6"},
	{{"Physics", "physicsButton"}, "Physics", "Gives objects mass and collisions so that they fall, roll and can be grabbed in VR.", "", eDocFixed, "https://www.vornic.example/help/books/vr-viewer/page/physics#bkmrk-physics-overview", "", "", "https://videos.vornic.example/watch?v=Zm2Kd7PqL53", "", "https://www.vornic.example/blog/physics-in-practice", "", ""},
	{{"Grabbable"}, "Grabbable", "Lets visitors pick the object up with their controllers.", "", eDocFixed, "https://www.vornic.example/help/books/vr-viewer/page/grabbable#bkmrk-grabbable-overview", "", "", "https://vid.vornic.example/Bn6Vs3HtU54?t=69", "", "", "", ""},
	{{"Sounds"}, "Sounds", "Places sound sources in the scene; their volume follows the distance to the listener.", "", eDocNone, "", "", "", "https://videos.vornic.example/watch?v=Cr9Jw5YfM55&t=85s", "", "https://www.vornic.example/blog/sounds-in-practice", "", ""},
	{{"Videos"}, "Videos", "Plays a video on the surface of an object.", "", eDocNone, "", "", "", "https://videos.vornic.example/watch?v=Vq3TzK8pL56", "", "https://www.vornic.example/blog/videos-in-practice", "", ""},
	{{"Avatars"}, "Avatars", "Chooses how visitors look to each other in a shared session.", "", eDocFixed, "https://www.vornic.example/help/books/vr-viewer/page/avatars#bkmrk-avatars-overview", "", "", "https://vid.vornic.example/Hx7Rb2NcW57", "", "", "", "https://www.vornic.example/products/collaboration"},
	{{"CollaborationSession", "collaborationButton"}, "Collaboration", "Starts a session that others join from their viewers and headsets.", "", eDocFixed, "https://www.vornic.example/help/books/vr-viewer/page/collaboration#bkmrk-collaboration-overview", "", "", "https://videos.vornic.example/watch?v=Lp0Yt6MdS58", "", "https://www.vornic.example/blog/collaboration-in-practice", "", "https://www.vornic.example/products/collaboration"},
	{{"ShareLink"}, "Share Link", "Uploads the package and gives you a link that others open in the viewer.", "", eDocFixed, "https://www.vornic.example/help/books/vr-viewer/page/share-link#bkmrk-share-overview", "", "", "https://videos.vornic.example/watch?v=Qe5Gn1JkA59", "", "https://www.vornic.example/blog/share-link-in-practice", "", "https://www.vornic.example/products/sharing"},
	{{"QRCode"}, "QR Code", "Shows a code that a headset or phone scans to open the shared package.", "", eDocFixed, "https://www.vornic.example/help/books/vr-viewer/page/qr-code#bkmrk-qr-overview", "", "", "https://vid.vornic.example/Wt8Fc4XbR60?t=75", "", "https://www.vornic.example/blog/qr-code-in-practice", "", ""},
	{{"Optimize", "optimizeButton"}, "Optimize", "Reduces polygons, merges materials and removes hidden geometry so that the package runs smoothly.", ":/CVornicTessary/Resources/tooltips/previews/stills/optimize.png", eDocNone, "", "", "", "", "", "https://www.vornic.example/blog/optimize-in-practice", "", ""},
	{{"Decimate"}, "Decimate", "Lowers the polygon count of the selected objects while keeping their shape.", "", eDocNone, "", "", "", "", "", "https://www.vornic.example/blog/decimate-in-practice", "", ""},
	{{"LevelsOfDetail"}, "Levels of Detail", "Creates simpler versions of objects for far distances.", "", eDocNone, "", "", "", "", "", "https://www.vornic.example/blog/levels-of-detail-in-practice", "", ""},
	{{"Statistics", "statisticsPanel"}, "Statistics", "Lists polygons, textures and memory of the scene and of the selection.", "", eDocNone, "", "", "", "", "", "", "", ""},
	{{"RenderImage", "renderImageButton"}, "Render Image", "Renders the current view as a picture at the chosen resolution.", ":/CVornicTessary/Resources/tooltips/previews/stills/render_image.jpg", eDocNone, "", "", "", "", "", "", "", ""},
	{{"Render360"}, "360° Panorama", "Renders a panorama that can be viewed all around.", ":/CVornicTessary/Resources/tooltips/previews/stills/360_panorama.png", eDocNone, "", "", "", "", "", "https://www.vornic.example/blog/360-panorama-in-practice", "", ""},
	{{"RenderVideo"}, "Render Video", "Renders a camera path or an animation as a video file.", "", eDocNone, "", "", "", "", "", "https://www.vornic.example/blog/render-video-in-practice", "", ""},
	{{"RenderSettings", "Render Settings"}, "Render Settings", "Sets quality, samples, denoising and output of renderings.", "", eDocNone, "", "", "", "", "", "", "", ""},
	{{"PostEffects"}, "Post Effects", "Adjusts exposure, contrast, bloom and colour grading of the view.", ":/CVornicTessary/Resources/tooltips/previews/stills/post_effects.jpg", eDocNone, "", "", "", "", "", "", "", ""},
	{{"SceneTree", "sceneTreePanel"}, "Scene Tree", "Lists the objects of the scene by hierarchy; drag them to change it.", "", eDocNone, "", "", "", "", "", "", "", ""},
	{{"Properties", "propertiesPanel"}, "Properties", "Shows the properties of the selection; changes apply at once.", "", eDocNone, "", "", "", "", "", "", "", ""},
	{{"Layers"}, "Layers", "Sorts objects into layers that can be hidden or locked together.", "", eDocNone, "", "", "", "", "", "", "", ""},
	{{"Preferences", "preferencesButton"}, "Preferences", "Sets units, navigation, interface colours and the content folder.", "", eDocNone, "", "", "", "", "", "", "", ""},
	{{"Units"}, "Units", "Chooses the units of lengths and the number of decimals.", "", eDocNone, "", "", "", "", "", "", "", ""},
	{{"KeyboardShortcuts"}, "Keyboard Shortcuts", "<html><head/><body><p>Lists the shortcuts and lets you assign your own.</p><p>Shortcuts that clash are shown in red.</p></body></html>", "", eDocNone, "", "", "", "", "", "", "", ""},
	{{"ToggleToolWindow"}, "Tool Window", "Press %1 to hide the tool window and %1 again to bring it back.", "", eDocNone, "", "", "", "", "", "", "", ""},
	{{"VRPreview", "vrPreviewButton"}, "VR Preview", "Shows the scene in a connected headset while you edit it.", ":/CVornicTessary/Resources/tooltips/previews/stills/vr_preview.png", eDocFixed, "https://www.vornic.example/help/books/vr-viewer/page/vr-preview#bkmrk-vr-overview", "", "", "", "", "https://www.vornic.example/blog/vr-preview-in-practice", "", ""},
	{{"HeadsetSettings"}, "Headset Settings", "Chooses the headset, the play area and the controllers' bindings.", "", eDocFixed, "https://www.vornic.example/help/books/vr-viewer/page/headset-settings#bkmrk-headset-overview", "", "", "", "", "", "", "https://www.vornic.example/products/vr-viewer#headsets"},
	{{"Showroom", "showroomButton"}, "Showroom", "Opens the showroom, where packages are collected into catalogs.", "", eDocFixed, "https://www.vornic.example/help/books/showroom/page/showroom#bkmrk-showroom-overview", "", "", "", "", "", "", "https://www.vornic.example/showroom"},
	{{"Catalogs"}, "Catalogs", "Collects packages into catalogs with a logo and a description.", "", eDocFixed, "https://www.vornic.example/help/books/showroom/page/catalogs#bkmrk-catalogs-overview", "", "", "", "", "", "", ""},
	{{"PublishCatalog"}, "Publish Catalog", "Uploads the catalog so that others can browse it.", "", eDocFixed, "https://www.vornic.example/help/books/showroom/page/publish-catalog#bkmrk-publish-overview", "", "", "", "", "", "", ""},
	{{"CheckForUpdates"}, "Check for Updates", "Looks for a newer version of the application and of the viewer.", "", eDocFixed, "https://www.vornic.example/help/books/showroom/page/check-for-updates#bkmrk-check-overview", "", "", "", "", "", "", "https://www.vornic.example/downloads"},
	{{"Account", "accountButton"}, "Account", "Signs you in and shows your licence and storage.", "", eDocFixed, "https://www.vornic.example/help/books/showroom/page/account#bkmrk-account-overview", "", "", "", "", "", "", "https://www.vornic.example/account"},
	{{"SendFeedback"}, "Send Feedback", "Sends a message and, if you agree, the log files to the support team.", "", eDocFixed, "https://www.vornic.example/help/link/412", "", "", "", "", "", "", ""},
	{{"TutorialsHelpButton"}, "Tutorials", "Opens the tutorials for the first steps.", "", eDocFixed, "https://www.vornic.example/help/books/getting-started", "", "https://www.vornic.example/help/books/getting-started/page/first-package#bkmrk-video", "", "", "", "", ""},
	{{"ScriptingHelpButton"}, "Scripting", "Opens the scripting reference.", "", eDocFixed, "https://www.vornic.example/help/books/scripting-manual/page/scripting#bkmrk-scripting-overview", "", "", "", "", "", "https://www.vornic.example/help/books/scripting-manual", ""},
	{{"About"}, "About", "<html><head/><body><p>Shows the version of the application and the licences of its components.</p></body></html>", "", eDocNone, "", "", "", "", "", "", "", ""},
};

QString Text(const char* text)
{
	return text ? QString::fromUtf8(text) : QString();
}

} // namespace

bool CVornicTooltipContentMapper::isDesignatedEdition()
{
	return QString::fromUtf8(Vornic::CVornicBranding::getInstance()->getString(Vornic::CVornicBranding::ProductShortName).c_str()) ==
		QLatin1String(kDesignatedEdition);
}

QList<QPair<QStringList, SAdvancedTooltipContentInfo>> CVornicTooltipContentMapper::tooltipsContent(bool designatedEdition)
{
	QList<QPair<QStringList, SAdvancedTooltipContentInfo>> content;
	content.reserve(static_cast<qsizetype>(std::size(kRows)));
	for (const STooltipRow& row : kRows)
	{
		QStringList key;
		for (const char* name : row.names)
			if (name)
				key.append(QString::fromUtf8(name));
		QString description = QObject::tr(row.description);
		if (description.contains(QLatin1String("%1")))
			description = description.arg(QStringLiteral("Ctrl+B"));
		QString documentation;
		switch (row.documentation)
		{
		case eDocNone:
			break;
		case eDocFixed:
			documentation = Text(row.documentationLink);
			break;
		case eDocByEdition:
			documentation = Text(designatedEdition ? row.designerDocumentationLink : row.documentationLink);
			break;
		case eDocDesignerOnly:
			if (designatedEdition)
				documentation = Text(row.designerDocumentationLink);
			break;
		}
		content.append({key, SAdvancedTooltipContentInfo(QObject::tr(row.title), description, Text(row.imagePath), documentation,
								 Text(row.tutorialLink), Text(row.youtubeLink), Text(row.academyLink), Text(row.blogLink),
								 Text(row.scriptingApiLink), Text(row.webpageLink))});
	}
	return content;
}

} // namespace VornicCustomizedUI
