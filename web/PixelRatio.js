// The canvas is drawn at no more than two pixels for each CSS pixel: phones of ratio three would
// otherwise make the GPU fill 2.25 times the pixels for a sharpness nobody sees at arm's length.
// SDL sizes the canvas from this function (at the start and on every resize), and the game
// takes its DPI from it too, so both follow the capped ratio.
mergeInto(LibraryManager.library, {
  emscripten_get_device_pixel_ratio: function () {
    return Math.min(2, window.devicePixelRatio || 1);
  },
});
