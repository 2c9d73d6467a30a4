#!/usr/bin/env python3
"""Writes opengl/entry_point_list.h and tests/support/gl_enum_names.h from the system's
OpenGL headers and the engine's list of entry points and extension flags.

Run from the repository root:  python3 tools/gen_gl_entry_points.py
The output is committed; run it again only when the lists below change.
"""
import itertools
import os
import re
import sys

INCLUDE = "/usr/include/GL"

# Extension entry points, asked of glXGetProcAddressARB. Braces give alternatives: one name
# per combination, in the order written.
EXTENSION_PATTERNS = """
glArrayElementArrayEXT, glColorTableEXT, glColorSubTableEXT, glGetColorTableEXT, glGetColorTableParameter{iv,fv}EXT, glLockArraysEXT, glUnlockArraysEXT, glCopyTexImage{1D,2D}EXT, glCopyTexSubImage{1D,2D,3D}EXT, glIndexFuncEXT, glIndexMaterialEXT, glPolygonOffsetEXT, glTexSubImage{1D,2D,3D}EXT, glGenTexturesEXT, glDeleteTexturesEXT, glBindTextureEXT, glPrioritizeTexturesEXT, glAreTexturesResidentEXT, glIsTextureEXT, glArrayElementEXT, glDrawArraysEXT, glGetPointervEXT, gl{Color,EdgeFlag,Index,Normal,TexCoord,Vertex}PointerEXT, glMultiTexCoord{1,2,3,4}{d,f,i,s}{,v}ARB, glActiveTextureARB, glClientActiveTextureARB, glLockArrayEXT, glUnlockArrayEXT, glCullParameter{dv,fv}EXT, glAddSwapHintRectWIN, glPointParameter{f,fv}EXT, gl{Load,Mult}TransposeMatrix{f,d}ARB, glSampleCoverageARB, glSamplePassARB, glCompressedTexImage{1D,2D,3D}ARB, glCompressedTexSubImage{1D,2D,3D}ARB, glGetCompressedTexImageARB, glBlendColorEXT, glTexImage3DEXT, glGetTexFilterFuncSGIS, glTexFilterFuncSGIS, glGetHistogramEXT, glGetHistogramParameter{fv,iv}EXT, glGetMinmaxEXT, glGetMinmaxParameter{fv,iv}EXT, glHistogramEXT, glMinmaxEXT, glResetHistogramEXT, glResetMinmaxEXT, glConvolutionFilter{1D,2D}EXT, glConvolutionParameter{f,fv,i,iv}EXT, glCopyConvolutionFilter{1D,2D}EXT, glGetConvolutionFilterEXT, glGetConvolutionParameter{fv,iv}EXT, glGetSeparableFilterEXT, glSeparableFilter2DEXT, glColorTableSGI, glColorTableParameter{fv,iv}SGI, glCopyColorTableSGI, glGetColorTableSGI, glGetColorTableParameter{fv,iv}SGI, glPixelTexGenSGIX, glPixelTexGenParameter{i,iv,f,fv}SGIS, glGetPixelTexGenParameter{iv,fv}SGIS, glTexImage4DSGIS, glTexSubImage4DSGIS, glDetailTexFuncSGIS, glGetDetailTexFuncSGIS, glSharpenTexFuncSGIS, glGetSharpenTexFuncSGIS, glSampleMaskSGIS, glSamplePatternSGIS, glBlendEquationEXT, glSpriteParameter{f,fv,i,iv}SGIX, glPointParameter{f,fv}SGIS, glGetInstrumentsSGIX, glInstrumentsBufferSGIX, glPollInstrumentsSGIX, glReadInstrumentsSGIX, glStartInstrumentsSGIX, glStopInstrumentsSGIX, glFrameZoomSGIX, glTagSampleBufferSGIX, glDeformationMap3{d,f}SGIX, glDeformSGIX, glLoadIdentityDeformationMapSGIX, glReferencePlaneSGIX, glFlushRasterSGIX, glFogFuncSGIS, glGetFogFuncSGIS, glImageTransformParameter{i,f,iv,fv}HP, glGetImageTransformParameter{iv,fv}HP, glCopyColorSubTableEXT, glHintPGI, glGetListParameter{fv,iv}SGIX, glListParameter{f,fv,i,iv}SGIX, glFragmentColorMaterialSGIX, glFragmentLight{f,fv,i,iv}SGIX, glFragmentLightModel{f,fv,i,iv}SGIX, glFragmentMaterial{f,fv,i,iv}SGIX, glGetFragmentLight{fv,iv}SGIX, glGetFragmentMaterial{fv,iv}SGIX, glLightEnviSGIX, glDrawRangeElementsEXT, glApplyTextureEXT, glTextureLightEXT, glTextureMaterialEXT, glAsyncMarkerSGIX, glFinishAsyncSGIX, glPollAsyncSGIX, glGenAsyncMarkersSGIX, glDeleteAsyncMarkersSGIX, glIsAsyncMarkerSGIX, gl{Vertex,Normal,Color,TexCoord}PointervINTEL, glPixelTransformParameter{i,f,iv,fv}EXT, glSecondaryColor3{b,d,f,i,s,ub,ui,us}{,v}EXT, glSecondaryColorPointerEXT, glTextureNormalEXT, glMultiDrawArraysEXT, glMultiDrawElementsEXT, glFogCoord{f,fv,d,dv}EXT, glFogCoordPointerEXT, gl{Tangent,Binormal}3{b,d,f,i,s}{,v}EXT, gl{Tangent,Binormal}PointerEXT, glFinishTextureSUNX, glGlobalAlphaFactor{b,s,i,f,d,ub,us,ui}SUN, glReplacementCode{ui,us,ub,uiv,usv,ubv}SUN, glReplacementCodePointerSUN, glColor4ubVertex{2,3}f{,v}SUN, gl{Color3f,Normal3f,Color4fNormal3f,TexCoord2f,TexCoord2fColor4ub,TexCoord2fColor3f,TexCoord2fNormal3f,TexCoord2fColor4fNormal3f}Vertex3f{,v}SUN, gl{TexCoord4f,TexCoord4fColor4fNormal3f}Vertex4f{,v}SUN, glReplacementCodeui{,Color4ub,Color3f,Normal3f,Color4fNormal3f,TexCoord2f,TexCoord2fNormal3f,TexCoord2fColor4fNormal3f}Vertex3f{,v}SUN, glBlendFuncSeparateEXT, glVertexWeight{f,fv}EXT, glVertexWeightPointerEXT, glFlushVertexArrayRangeNV, glVertexArrayRangeNV, glXAllocateMemoryNV, glXFreeMemoryNV, glCombinerParameter{f,fv,i,iv}NV, glCombinerInputNV, glCombinerOutputNV, glFinalCombinerInputNV, glGetCombinerInputParameter{fv,iv}NV, glGetCombinerOutputParameter{fv,iv}NV, glGetFinalCombinerInputParameter{fv,iv}NV, glResizeBuffersMESA, glWindowPos{2,3,4}{d,f,i,s}{,v}MESA, glMultiModeDraw{Arrays,Elements}IBM, gl{Color,SecondaryColor,EdgeFlag,FogCoord,Index,Normal,TexCoord,Vertex}PointerListIBM, glTbufferMask3DFX, glSampleMaskEXT, glSamplePatternEXT, glTextureColorMaskSGIS, glIglooInterfaceSGIX, gluNurbsCallbackDataEXT, gluNewNurbsTessellatorEXT, gluDeleteNurbsTessellatorEXT
"""

GL12_NAMES = """glDrawRangeElements glTexImage3D glBlendColor glBlendEquation glColorSubTable
glCopyColorSubTable glColorTable glCopyColorTable glColorTableParameteriv glColorTableParameterfv
glGetColorTable glGetColorTableParameteriv glGetColorTableParameterfv glConvolutionFilter1D
glConvolutionFilter2D glCopyConvolutionFilter1D glCopyConvolutionFilter2D glGetConvolutionFilter
glSeparableFilter2D glGetSeparableFilter glConvolutionParameteri glConvolutionParameteriv
glConvolutionParameterf glConvolutionParameterfv glGetConvolutionParameteriv
glGetConvolutionParameterfv glHistogram glResetHistogram glGetHistogram glGetHistogramParameteriv
glGetHistogramParameterfv glMinmax glResetMinmax glGetMinmax glGetMinmaxParameteriv
glGetMinmaxParameterfv""".split()

# GLU 1.3 additions: not part of the GLU 1.2 set the engine resolves.
GLU13_NAMES = {"gluBuild1DMipmapLevels", "gluBuild2DMipmapLevels", "gluBuild3DMipmapLevels",
               "gluBuild3DMipmaps", "gluCheckExtension", "gluNurbsCallbackData",
               "gluNurbsCallbackDataEXT", "gluUnProject4"}

# Window-system entry points. X types are opaque here: Display is struct _XDisplay, an
# XVisualInfo is reached only through void *, XIDs are unsigned long, Bool is int.
GLX_PROTOTYPES = """
void (*glXGetProcAddressARB(const GLubyte *procName))(void)
void *glXChooseVisual(struct _XDisplay *dpy, int screen, int *attribList)
struct __GLXcontextRec *glXCreateContext(struct _XDisplay *dpy, void *vis, struct __GLXcontextRec *shareList, int direct)
void glXDestroyContext(struct _XDisplay *dpy, struct __GLXcontextRec *ctx)
int glXMakeCurrent(struct _XDisplay *dpy, unsigned long drawable, struct __GLXcontextRec *ctx)
void glXCopyContext(struct _XDisplay *dpy, struct __GLXcontextRec *src, struct __GLXcontextRec *dst, unsigned long mask)
void glXSwapBuffers(struct _XDisplay *dpy, unsigned long drawable)
int glXQueryExtension(struct _XDisplay *dpy, int *errorBase, int *eventBase)
int glXQueryVersion(struct _XDisplay *dpy, int *major, int *minor)
int glXIsDirect(struct _XDisplay *dpy, struct __GLXcontextRec *ctx)
int glXGetConfig(struct _XDisplay *dpy, void *visual, int attrib, int *value)
struct __GLXcontextRec *glXGetCurrentContext(void)
unsigned long glXGetCurrentDrawable(void)
struct _XDisplay *glXGetCurrentDisplay(void)
void glXWaitGL(void)
void glXWaitX(void)
void glXUseXFont(unsigned long font, int first, int count, int list)
const char *glXQueryExtensionsString(struct _XDisplay *dpy, int screen)
const char *glXQueryServerString(struct _XDisplay *dpy, int screen, int name)
const char *glXGetClientString(struct _XDisplay *dpy, int name)
"""

# The vertex-array-range memory calls of GLX_NV_vertex_array_range, which the system's glxext.h
# no longer carries; the engine calls them, so they get their published prototypes.
NV_MEMORY_PROTOTYPES = """
void *glXAllocateMemoryNV(GLsizei size, GLfloat readfreq, GLfloat writefreq, GLfloat priority)
void glXFreeMemoryNV(void *pointer)
"""

# Off-screen contexts (libEGL.so.1). EGL handles are void pointers, EGLint is int32_t,
# EGLBoolean and EGLenum are unsigned int, EGLAttrib is intptr_t.
EGL_PROTOTYPES = """
void (*eglGetProcAddress(const char *procname))(void)
int32_t eglGetError(void)
void *eglGetPlatformDisplay(unsigned int platform, void *native_display, const intptr_t *attrib_list)
unsigned int eglInitialize(void *dpy, int32_t *major, int32_t *minor)
unsigned int eglTerminate(void *dpy)
const char *eglQueryString(void *dpy, int32_t name)
unsigned int eglBindAPI(unsigned int api)
unsigned int eglChooseConfig(void *dpy, const int32_t *attrib_list, void **configs, int32_t config_size, int32_t *num_config)
unsigned int eglGetConfigAttrib(void *dpy, void *config, int32_t attribute, int32_t *value)
void *eglCreatePbufferSurface(void *dpy, void *config, const int32_t *attrib_list)
unsigned int eglDestroySurface(void *dpy, void *surface)
void *eglCreateContext(void *dpy, void *config, void *share_context, const int32_t *attrib_list)
unsigned int eglDestroyContext(void *dpy, void *ctx)
unsigned int eglMakeCurrent(void *dpy, void *draw, void *read, void *ctx)
void *eglGetCurrentContext(void)
void *eglGetCurrentSurface(int32_t readdraw)
void *eglGetCurrentDisplay(void)
unsigned int eglSwapBuffers(void *dpy, void *surface)
unsigned int eglReleaseThread(void)
"""

# Implementation flags read from the GL extensions string, in reading order.
GL_FLAGS = """GL_3DFX_multisample GL_3DFX_tbuffer GL_3DFX_texture_compression_FXT1
GL_APPLE_specular_vector GL_APPLE_transform_hint GL_ARB_imaging GL_ARB_multisample
GL_ARB_multitexture GL_ARB_texture_compression GL_ARB_texture_cube_map GL_ARB_transpose_matrix
GL_ARB_vertex_blend GL_EXT_422_pixels GL_EXT_abgr GL_EXT_bgra GL_EXT_blend_color
GL_EXT_blend_func_separate GL_EXT_blend_logic_op GL_EXT_blend_minmax GL_EXT_blend_subtract
GL_EXT_clip_volume_hint GL_EXT_cmyka GL_EXT_color_subtable GL_EXT_compiled_vertex_array
GL_EXT_convolution GL_EXT_coordinate_frame GL_EXT_copy_texture GL_EXT_cull_vertex
GL_EXT_draw_range_elements GL_EXT_fog_coord GL_EXT_histogram GL_EXT_index_array_formats
GL_EXT_index_func GL_EXT_index_material GL_EXT_index_texture GL_EXT_light_max_exponent
GL_EXT_light_texture GL_EXT_misc_attribute GL_EXT_multi_draw_arrays GL_EXT_multisample
GL_EXT_packed_pixels GL_EXT_paletted_texture GL_EXT_pixel_transform GL_EXT_point_parameters
GL_EXT_polygon_offset GL_EXT_rescale_normal GL_EXT_scene_marker GL_EXT_secondary_color
GL_EXT_separate_specular_color GL_EXT_shared_texture_palette GL_EXT_stencil_wrap
GL_EXT_subtexture GL_EXT_texture_color_table GL_EXT_texture_compression_s3tc
GL_EXT_texture_cube_map GL_EXT_texture_edge_clamp GL_EXT_texture_env_add
GL_EXT_texture_env_combine GL_EXT_texture_filter_anisotropic GL_EXT_texture_lod_bias
GL_EXT_texture_object GL_EXT_texture_perturb_normal GL_EXT_texture3D GL_EXT_vertex_array
GL_EXT_vertex_weighting GL_FfdMaskSGIX GL_HP_convolution_border_modes GL_HP_image_transform
GL_HP_occlusion_test GL_HP_texture_lighting GL_IBM_cull_vertex GL_IBM_multimode_draw_arrays
GL_IBM_rasterpos_clip GL_IBM_vertex_array_lists GL_INGR_color_clamp GL_INGR_interlace_read
GL_INTEL_parallel_arrays GL_KTX_buffer_region GL_MESA_resize_buffers GL_MESA_window_pos
GL_NV_blend_square GL_NV_fog_distance GL_NV_light_max_exponent GL_NV_register_combiners
GL_NV_texgen_emboss GL_NV_texgen_reflection GL_NV_texture_env_combine4 GL_NV_vertex_array_range
GL_PGI_misc_hints GL_PGI_vertex_hints GL_REND_screen_coordinates GL_SGI_color_matrix
GL_SGI_color_table GL_SGI_depth_pass_instrument GL_SGIS_detail_texture GL_SGIS_fog_function
GL_SGIS_generate_mipmap GL_SGIS_multisample GL_SGIS_multitexture GL_SGIS_pixel_texture
GL_SGIS_point_line_texgen GL_SGIS_point_parameters GL_SGIS_sharpen_texture
GL_SGIS_texture_border_clamp GL_SGIS_texture_color_mask GL_SGIS_texture_edge_clamp
GL_SGIS_texture_filter4 GL_SGIS_texture_lod GL_SGIS_texture_select GL_SGIS_texture4D
GL_SGIX_async GL_SGIX_async_histogram GL_SGIX_async_pixel GL_SGIX_blend_alpha_minmax
GL_SGIX_calligraphic_fragment GL_SGIX_clipmap GL_SGIX_convolution_accuracy GL_SGIX_depth_texture
GL_SGIX_flush_raster GL_SGIX_fog_offset GL_SGIX_fog_scale GL_SGIX_fragment_lighting
GL_SGIX_framezoom GL_SGIX_igloo_interface GL_SGIX_instruments GL_SGIX_interlace
GL_SGIX_ir_instrument1 GL_SGIX_list_priority GL_SGIX_pixel_texture GL_SGIX_pixel_tiles
GL_SGIX_polynomial_ffd GL_SGIX_reference_plane GL_SGIX_resample GL_SGIX_shadow
GL_SGIX_shadow_ambient GL_SGIX_sprite GL_SGIX_subsample GL_SGIX_tag_sample_buffer
GL_SGIX_texture_add_env GL_SGIX_texture_lod_bias GL_SGIX_texture_multi_buffer
GL_SGIX_texture_scale_bias GL_SGIX_vertex_preclip GL_SGIX_ycrcb GL_SGIX_ycrcba
GL_SUN_convolution_border_modes GL_SUN_global_alpha GL_SUN_triangle_list GL_SUN_vertex
GL_SUNX_constant_data GL_WIN_phong_shading GL_WIN_specular_fog GL_WIN_swap_hint
WGL_EXT_swap_control""".split()

GLU_FLAGS = ["GLU_EXT_TEXTURE", "GLU_EXT_object_space_tess", "GLU_EXT_nurbs_tessellator"]


def expand(pattern):
    parts = re.split(r"(\{[^}]*\})", pattern)
    choices = [p[1:-1].split(",") if p.startswith("{") else [p] for p in parts]
    return ["".join(c) for c in itertools.product(*choices)]


def extension_names():
    names = []
    for item in re.split(r",\s*(?![^{]*\})", EXTENSION_PATTERNS.strip()):
        names.extend(expand(item.strip()))
    return names


def read(path):
    with open(path) as f:
        return f.read()


def strip_comments(text):
    return re.sub(r"/\*.*?\*/", " ", text, flags=re.S)


PROTO = re.compile(r"GLAPI\s+(.+?)\s*\b(?:GLAPIENTRY|APIENTRY)\s+(\w+)\s*\(([^;]*?)\)\s*;", re.S)


def prototypes(text):
    """name -> (return type, [parameter declarations]) in file order."""
    result = {}
    for ret, name, params in PROTO.findall(strip_comments(text)):
        params = " ".join(params.split())
        plist = [] if params in ("", "void") else [p.strip() for p in params.split(",")]
        result.setdefault(name, (" ".join(ret.split()), plist))
    return result


def plain_prototypes(block):
    """Hand-written prototypes of the window-system lists."""
    result = {}
    for line in block.strip().splitlines():
        line = line.strip()
        m = re.match(r"void \(\*(\w+)\((.*)\)\)\(void\)$", line)
        if m:
            name, params = m.groups()
            ret = "TGLGenericProc"
        else:
            m = re.match(r"(.+?)\s*\b(\w+)\((.*)\)$", line)
            ret, name, params = m.groups()
        plist = [] if params in ("", "void") else [p.strip() for p in params.split(",")]
        result[name] = (ret, plist)
    return result


VECTOR_NAME = re.compile(r"([1234])(b|s|i|f|d|ub|us|ui)v(ARB|EXT|MESA|SUN|SGIX|SGIS|NV)?$")
MATRIX_NAME = re.compile(r"(Load|Mult)(Transpose)?Matrix[fd](ARB)?$")


def kinds(name, params):
    """One character per parameter telling the call recorder how to print it:
    e enum, m bit mask, b boolean, . other scalar, 1-4 pointer to that many values,
    M pointer to 16 values, q pointer whose count follows the preceding parameter name,
    s string, o output pointer, p other pointer."""
    pointer_count = sum(1 for p in params if "*" in p or "_GLUfuncptr" in p)
    out = []
    for p in params:
        ptype = re.sub(r"\b\w+$", "", p).strip() if not p.endswith("*") else p
        is_ptr = "*" in p or "_GLUfuncptr" in p
        if not is_ptr:
            base = ptype.split()[-1] if ptype else p
            out.append({"GLenum": "e", "GLbitfield": "m", "GLboolean": "b"}.get(base, "."))
            continue
        const = p.startswith("const")
        if "procName" in p or "procname" in p:
            out.append("s")
        elif not const and "GLU" not in p and "void" not in p.split("*")[0] and "_XDisplay" not in p \
                and "__GLX" not in p and name.startswith(("glGet", "gluGet", "glAreTextures", "glGen",
                                                          "glRead", "glSelect", "glFeedback", "glPoll",
                                                          "glFinishAsync", "glGenAsync")):
            out.append("o")
        elif pointer_count == 1 and VECTOR_NAME.search(name):
            out.append(VECTOR_NAME.search(name).group(1))
        elif pointer_count == 1 and MATRIX_NAME.search(name):
            out.append("M")
        elif pointer_count == 1 and const and "e" in out and re.search(r"[fid]v(EXT|SGIX|SGIS|ARB)?$", name):
            out.append("q")
        else:
            out.append("p")
    return "".join(out)


def main():
    root = os.getcwd()
    gl_h = read(f"{INCLUDE}/gl.h")
    cut = gl_h.index(" * OpenGL 1.2")
    gl11 = prototypes(gl_h[:cut])
    gl_all = prototypes(gl_h)
    glu = prototypes(read(f"{INCLUDE}/glu.h"))
    glext_text = read(f"{INCLUDE}/glext.h")
    glext = prototypes(glext_text)
    glxext = plain_prototypes(NV_MEMORY_PROTOTYPES)
    glx = plain_prototypes(GLX_PROTOTYPES)
    egl = plain_prototypes(EGL_PROTOTYPES)
    pfn = set(re.findall(r"\b(PFN\w+PROC)\b", glext_text))

    assert len(gl11) == 336, len(gl11)
    glu12 = [n for n in glu if n not in GLU13_NAMES]
    assert len(glu12) == 51, len(glu12)
    assert len(GL12_NAMES) == 36
    ext = extension_names()
    assert len(ext) == 377, len(ext)
    assert len(set(ext)) == len(ext)
    assert len(GL_FLAGS) == 154, len(GL_FLAGS)

    entries = []   # (source, name, type expression, kinds)
    typedefs = []
    generic = []

    def own_typedef(name, ret, params):
        tname = f"TGLProc_{name}"
        typedefs.append(f"using {tname} = {ret} (*)({', '.join(params) if params else 'void'});")
        return tname

    for name, (ret, params) in gl11.items():
        entries.append(("GL11", name, f"decltype(&::{name})", kinds(name, params)))
    for name, (ret, params) in glx.items():
        entries.append(("GLX", name, own_typedef(name, ret, params), kinds(name, params)))
    for name in GL12_NAMES:
        ret, params = gl_all[name]
        entries.append(("GL12", name, f"decltype(&::{name})", kinds(name, params)))
    for name in glu12:
        ret, params = glu[name]
        entries.append(("GLU", name, f"decltype(&::{name})", kinds(name, params)))
    for name, (ret, params) in egl.items():
        entries.append(("EGL", name, own_typedef(name, ret, params), kinds(name, params)))
    for name in ext:
        proc = f"PFN{name.upper()}PROC"
        if name in glext and proc in pfn:
            entries.append(("EXT", name, proc, kinds(name, glext[name][1])))
        elif name in glu:
            entries.append(("EXT", name, f"decltype(&::{name})", kinds(name, glu[name][1])))
        elif name in glxext:
            ret, params = glxext[name]
            entries.append(("EXT", name, own_typedef(name, ret, params), kinds(name, params)))
        else:
            generic.append(name)
            entries.append(("EXT", name, "TGLGenericProc", ""))

    counts = {}
    for e in entries:
        counts[e[0]] = counts.get(e[0], 0) + 1

    out = []
    out.append("// Generated by tools/gen_gl_entry_points.py from the system's GL headers; do not edit.")
    out.append("// Every entry point the engine knows, as TF_GL_ENTRY_POINTS(X) with")
    out.append("// X(source, name, pointer type, argument kinds). Sources: GL11 and GL12 (libGL), GLX (libGL),")
    out.append("// GLU (libGLU), EGL (libEGL), EXT (glXGetProcAddressARB while a context is current).")
    out.append("// " + ", ".join(f"{k} {v}" for k, v in counts.items()) +
               f"; {len(generic)} extension names no system header declares use TGLGenericProc.")
    out.append("#pragma once")
    out.append("")
    out.extend(typedefs)
    out.append("")
    out.append("#define TF_GL_ENTRY_POINTS(X) \\")
    for src, name, typ, k in entries:
        out.append(f'  X({src}, {name}, {typ}, "{k}") \\')
    out.append("")
    out.append("// Implementation flags, in reading order: X(name). Tested against the GL extensions string.")
    out.append("#define TF_GL_EXTENSION_FLAGS(X) \\")
    for f in GL_FLAGS:
        out.append(f"  X({f}) \\")
    out.append("")
    out.append("// Tested against the GLU extensions string.")
    out.append("#define TF_GLU_EXTENSION_FLAGS(X) \\")
    for f in GLU_FLAGS:
        out.append(f"  X({f}) \\")
    out.append("")
    # The headers define a macro for every extension they know; the flags carry the same names.
    out.append("// The GL headers define a macro of the same name for each extension they know; the")
    out.append("// engine's flags take those names, so the macros are dropped here.")
    for f in GL_FLAGS + GLU_FLAGS:
        out.append(f"#undef {f}")
    with open(os.path.join(root, "opengl/entry_point_list.h"), "w") as f:
        f.write("\n".join(out) + "\n")

    # Enumerant names for the call recorder: preferred name for each value.
    def defines(text):
        return re.findall(r"^#define\s+(GLU?_\w+)\s+(0x[0-9A-Fa-f]+|\d+)\s*$", strip_comments(text), re.M)

    core = [(n, int(v, 0)) for n, v in defines(gl_h[:cut])]
    rest = [(n, int(v, 0)) for n, v in defines(gl_h[cut:]) + defines(glext_text)]
    glu_defs = [(n, int(v, 0)) for n, v in defines(read(f"{INCLUDE}/glu.h"))]
    skip = re.compile(r"(_BIT|_BITS|_VERSION_\d_\d|^GL_FALSE|^GL_TRUE|^GL_NO_ERROR|^GL_NONE|^GL_ZERO|^GL_ONE$|^GLU_(FALSE|TRUE|VERSION\w*|EXT\w*))")
    ranked = []
    for n, v in core:
        ranked.append((0, n, v))
    for n, v in rest:
        rank = 1 if n.endswith("_ARB") else 2 if n.endswith("_EXT") else 3 if re.search(r"_[A-Z0-9]+$", n) is None else 4
        ranked.append((rank, n, v))
    for n, v in glu_defs:
        ranked.append((5, n, v))
    chosen = {}
    for i, (rank, n, v) in enumerate(sorted(ranked, key=lambda r: r[0])):
        if skip.search(n) or v < 0x100 or v > 0xFFFFFFFF:
            continue
        chosen.setdefault(v, n)
    bits = [(n, v) for n, v in core if n.endswith("_BIT") or n.endswith("_BITS")]
    bits += [(n, v) for n, v in rest if n in ("GL_MULTISAMPLE_BIT_ARB",)]
    lines = ["// Generated by tools/gen_gl_entry_points.py from the system's GL headers; do not edit.",
             "// Preferred name for each GL and GLU enumerant value, and the attribute and buffer bits.",
             "#pragma once", "", "#include <cstdint>", "",
             "struct TGLEnumName {", "  std::uint32_t value;", "  const char *name;", "};", "",
             "inline constexpr TGLEnumName GLEnumNames[] = {"]
    for v in sorted(chosen):
        lines.append(f'  {{0x{v:X}, "{chosen[v]}"}},')
    lines.append("};")
    lines.append("")
    lines.append("inline constexpr TGLEnumName GLBitNames[] = {")
    for n, v in bits:
        lines.append(f'  {{0x{v:X}, "{n}"}},')
    lines.append("};")
    os.makedirs(os.path.join(root, "tests/support"), exist_ok=True)
    with open(os.path.join(root, "tests/support/gl_enum_names.h"), "w") as f:
        f.write("\n".join(lines) + "\n")
    print(counts, "generic:", len(generic), generic, file=sys.stderr)


if __name__ == "__main__":
    main()
