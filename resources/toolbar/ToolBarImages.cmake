# The images of the tool-bar buttons, drawn for this program as SVG. Each is found by its
# button's command id and the type SVG.
set(toolbar_images ${CMAKE_CURRENT_LIST_DIR})
qoremu_add_resources(qoremu_gui RegisterToolBarImages
    32804 SVG ${toolbar_images}/grid.svg
    32898 SVG ${toolbar_images}/animation.svg
    32900 SVG ${toolbar_images}/redraw-interval.svg
    32908 SVG ${toolbar_images}/layer-1.svg
    32909 SVG ${toolbar_images}/layer-2.svg
    32910 SVG ${toolbar_images}/layer-3.svg
    33257 SVG ${toolbar_images}/layer-4.svg
    33258 SVG ${toolbar_images}/layer-5.svg
    33254 SVG ${toolbar_images}/layer-6.svg
    33255 SVG ${toolbar_images}/layer-7.svg
    33256 SVG ${toolbar_images}/layer-8.svg
    32911 SVG ${toolbar_images}/camera-settings.svg
    32913 SVG ${toolbar_images}/rotate-clockwise.svg
    32914 SVG ${toolbar_images}/rotate-anticlockwise.svg
    32915 SVG ${toolbar_images}/move-plus-x.svg
    32916 SVG ${toolbar_images}/move-minus-x.svg
    32923 SVG ${toolbar_images}/move-minus-y.svg
    32922 SVG ${toolbar_images}/move-plus-y.svg
    32919 SVG ${toolbar_images}/zoom-in.svg
    32921 SVG ${toolbar_images}/zoom-out.svg
    32901 SVG ${toolbar_images}/fly-through.svg
    32893 SVG ${toolbar_images}/track-backward.svg
    32894 SVG ${toolbar_images}/track-forward.svg
    32891 SVG ${toolbar_images}/viewpoint-previous.svg
    32890 SVG ${toolbar_images}/viewpoint-next.svg
    32931 SVG ${toolbar_images}/viewpoint-smooth-move.svg
    33273 SVG ${toolbar_images}/viewpoint-auto.svg
    32878 SVG ${toolbar_images}/plan-view.svg
    32886 SVG ${toolbar_images}/fit-all.svg
    32989 SVG ${toolbar_images}/wire-frame.svg
    32899 SVG ${toolbar_images}/hidden-elements.svg
    32903 SVG ${toolbar_images}/camera-view.svg
    33825 SVG ${toolbar_images}/camera-switch.svg
    33822 SVG ${toolbar_images}/camera.svg)
